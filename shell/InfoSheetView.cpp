#include "shell/InfoSheetView.h"

#include "controller/EconomicsText.h"
#include "mainwindow/ButtonStyle.h"
#include "shell/BuildSettings.h"
#include "shell/WebsiteLink.h"
#include "style/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

using Theme::TextStyle;

QLabel *bodyText(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(style));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

InfoSheetView::InfoSheetView(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"infoSheet"_qs);
    setWindowTitle(tr("Informazioni"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);

    auto *title = new QLabel(tr("Orvane Ventosità & Solare"), this);
    title->setObjectName(u"title"_qs);
    title->setFont(Theme::boldFont(TextStyle::Title2));
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);

    // The build's own version and the system it runs on.
    auto *version = new QLabel(
        tr("Versione %1 (%2)").arg(BuildSettings::version(), QSysInfo::prettyProductName()), this);
    version->setObjectName(u"version"_qs);
    QFont versionFont = Theme::font(TextStyle::Caption);
    versionFont.setItalic(true);
    version->setFont(versionFont);
    QPalette dimmed = version->palette();
    dimmed.setColor(QPalette::WindowText, Theme::color(Theme::ColorName::SecondaryText));
    version->setPalette(dimmed);
    version->setAlignment(Qt::AlignHCenter);
    stack->addWidget(version);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(u"body"_qs);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(m_scrollArea);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    bodyLayout->setSpacing(12);
    bodyLayout->addWidget(
        bodyText(tr("Informazioni sull'Applicazione"), TextStyle::Headline, body));
    bodyLayout->addWidget(bodyText(
        tr("Questo programma analizza e stima il potenziale di produzione eolica e solare annuo "
           "per i comuni italiani e per tutto il mondo, utilizzando sia dati geografici e "
           "statistiche provinciali offline, sia le statistiche climatiche pluriennali fornite "
           "online da Meteoblue."),
        TextStyle::Subheadline, body));
    bodyLayout->addWidget(
        bodyText(EconomicsText::whyTwoEstimatesTitle(), TextStyle::Headline, body));
    bodyLayout->addWidget(bodyText(EconomicsText::whyTwoEstimates(), TextStyle::Subheadline, body));
    bodyLayout->addWidget(bodyText(tr("Informativa sulla Privacy"), TextStyle::Headline, body));
    bodyLayout->addWidget(bodyText(
        tr("Lumeria Srl garantisce che nessun dato inserito nell'applicativo viene raccolto, "
           "memorizzato o trasmesso a server di profilazione esterni. Per ulteriori "
           "informazioni consultare %1")
            .arg(WebsiteLink::displayText(BuildSettings::makerWebsite())),
        TextStyle::Subheadline, body));
    bodyLayout->addWidget(bodyText(tr("Sviluppatore & Copyright"), TextStyle::Headline, body));
    bodyLayout->addWidget(
        bodyText(BuildSettings::developerLine() + u'\n' + BuildSettings::rightsNotice(),
                 TextStyle::Subheadline, body));
    bodyLayout->addStretch(1);
    m_scrollArea->setWidget(body);
    stack->addWidget(m_scrollArea, 1);

    auto *close = new QPushButton(tr("Chiudi"), this);
    close->setObjectName(u"closeButton"_qs);
    close->setDefault(true);
    close->setMinimumWidth(96);
    ButtonStyle::apply(close, ButtonStyle::Kind::Prominent);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    stack->addWidget(close, 0, Qt::AlignHCenter);
}
