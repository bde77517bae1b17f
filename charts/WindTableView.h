#pragma once

#include "charts/WindTable.h"
#include "engine/WindData.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QPainter;
class QPushButton;
class QScrollArea;

// The painted month columns inside the table's scroll area.
class WindTableGrid : public QWidget
{
    Q_OBJECT

public:
    explicit WindTableGrid(QWidget *parent = nullptr);

    void setDistribution(WindDistribution distribution);
    // The grid's measures for the distribution shown, kept while they hold.
    const WindTable::Layout &layout() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    WindDistribution m_distribution;
    // Measuring every cell's text is dear and layouts ask for the size many times a pass.
    mutable std::optional<WindTable::Layout> m_layout;
    mutable std::optional<QSize> m_sizeHint;
};

// The speed classes, fixed, beside the month columns in a scroll area, with a button that
// copies the grid to the clipboard.
class WindTableView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool copiedNotice READ copiedNotice NOTIFY copiedNoticeChanged)

public:
    // How long the notice stays after a copy.
    static constexpr std::chrono::milliseconds copiedNoticeDuration{2000};

    // Runs `action` once, `delay` from now.
    using SingleShot =
        std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

    explicit WindTableView(WindDistribution distribution = {}, QWidget *parent = nullptr);

    const WindDistribution &distribution() const { return m_distribution; }
    void setDistribution(WindDistribution distribution);

    // True from a copy until the reset scheduled by it; switches the button's label.
    bool copiedNotice() const { return m_copiedNotice; }

    // Replaces the timer that ends the notice (tests); the default is a QTimer of the view.
    void setSingleShot(SingleShot singleShot);

    // The copy-document symbol shown before the button's label.
    void setCopyIcon(const QIcon &icon);

    QPushButton *copyButton() const { return m_copyButton; }
    // The months whose column is wholly in view.
    QStringList visibleMonths() const;
    QScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *labelColumn() const { return m_labels; }

Q_SIGNALS:
    void copiedNoticeChanged(bool copiedNotice);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void copyToClipboard();
    void setCopiedNotice(bool notice);
    void updateButtonText();
    void updateScrollAreaHeight();

    WindDistribution m_distribution;
    bool m_copiedNotice = false;
    SingleShot m_singleShot;
    QWidget *m_labels = nullptr;
    WindTableGrid *m_grid = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QPushButton *m_copyButton = nullptr;
};
