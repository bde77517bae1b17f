#pragma once

#include <QDialog>

class QScrollArea;

// The information sheet: what the program does, its privacy promise, its developer and rights
// holder, and "Chiudi". A window-modal sheet of 450 x 350 over the window that presents it.
class InfoSheetView : public QDialog
{
    Q_OBJECT

public:
    explicit InfoSheetView(QWidget *parent = nullptr);

    static constexpr int sheetWidth = 450;
    static constexpr int sheetHeight = 350;

    QScrollArea *bodyScrollArea() const { return m_scrollArea; }

private:
    QScrollArea *m_scrollArea = nullptr;
};
