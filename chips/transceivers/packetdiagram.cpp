/*
 * Builds the packet diagram group box for one packet index and keeps its widgets in a
 * PacketDiagramWidgets for later code. Index 0 draws the chip button with the antenna, the data
 * arrow and, when the style asks, the clock path; indexes 1 to 4 draw a grid of field columns,
 * each a top box, a button that raises the page's tab signal for that field's tab, and a bottom
 * box. Every widget is first made under a hidden holder, and placeLengthAndAddress later swaps the
 * length and address columns of the index-4 grid.
 */
#include "packetdiagram.h"

#include "chipwidget.h"
#include "stylesheets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QGroupBox* fieldBox(QWidget* holder, const QString& style)
{
    auto* box = new QGroupBox(holder);
    box->setStyleSheet(style);
    return box;
}

// The button gets no parent here; the box whose layout holds it becomes its parent. A click emits
// the page's tabIndexActived with the tab captured at creation.
QPushButton* tabButton(ChipWidget* page, const QString& text, int tab)
{
    auto* button = new QPushButton(text);
    QObject::connect(button, &QPushButton::clicked, page, [page, tab](bool) { emit page->tabIndexActived(tab); });
    return button;
}

// One diagram column: the label translated for its button, the boxes above and below, and the tab
// the button opens.
struct Column
{
    const char* label;
    QGroupBox* top;
    QGroupBox* bottom;
    int tab;
};

} // namespace

// Styles are function-local statics, so the returned references stay valid for the whole run.
const PacketDiagram::Style& PacketDiagram::designA()
{
    static const Style style{{0x27, 0x31, 0x32, {0x37, 0x39, 0x3A, 0x3B}, 0x38, 0x33, 0x34, 0x35, 0x36}, true};
    return style;
}

const PacketDiagram::Style& PacketDiagram::designB()
{
    static const Style style{{0x20, 0x32, 0x33, {0x40, 0x41, 0x42, 0x43}, 0x34, 0x44, 0x45, 0x46, 0x47}, true};
    return style;
}

// The same tabs as designB, with the clock path left out.
const PacketDiagram::Style& PacketDiagram::designBWithoutClock()
{
    static const Style style{designB().tabs, false};
    return style;
}

QGroupBox* PacketDiagram::build(ChipWidget* page, const Style& style, PacketDiagramWidgets& w, int packetIndex)
{
    // Labels are translated with the page's class name as context, as its other texts are.
    const char* context = page->metaObject()->className();
    // The previous build's unplaced widgets go; its placed ones went with the host's old box.
    delete w.holder;
    w.holder = new QWidget(page);
    // The holder is never shown, so boxes that a packet index does not place stay off screen yet
    // remain reachable through w.
    w.holder->hide();
    QWidget* holder = w.holder;

    w.dataArrow = new Arrow(3, holder);
    if (style.clockPath) {
        w.clockArrow = new Arrow(4, holder);
        w.clockLineV = new Line(2, holder);
        w.clockLineH = new Line(1, holder);
    } else {
        // Without a clock path these stay null, so users of w must check them.
        w.clockArrow = nullptr;
        w.clockLineV = nullptr;
        w.clockLineH = nullptr;
    }
    w.antenna = new Antenna(4, holder);
    w.preambleTopBox = fieldBox(holder, topTitleGroupStyle);
    w.preambleBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.syncWordTopBox = fieldBox(holder, topTitleGroupStyle);
    w.syncWordBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.lengthTopBox = fieldBox(holder, topTitleGroupStyle);
    w.lengthBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.addressTopBox = fieldBox(holder, topTitleGroupStyle);
    w.addressBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.seqnumTopBox = fieldBox(holder, topTitleGroupStyle);
    w.seqnumBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.fcs2TopBox = fieldBox(holder, topTitleGroupStyle);
    w.fcs2BottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.payloadTopBox = fieldBox(holder, topTitleGroupStyle);
    w.payloadBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    w.crcTopBox = fieldBox(holder, topTitleGroupStyle);
    w.crcBottomBox = fieldBox(holder, bottomTitleGroupStyle);
    // Reset on every build; only packet index 4 sets them again.
    w.lengthButton = nullptr;
    w.addressButton = nullptr;
    w.fieldGrid = nullptr;

    // The box is returned without a parent; widgets placed in its layout move from the holder to
    // it.
    auto* box = new QGroupBox;
    const Tabs& tabs = style.tabs;
    if (packetIndex == 0) {
        w.antenna->setText(QCoreApplication::translate(context, "RFO"));
        w.antenna->setFixedHeight(60);
        auto* spacer = new QLabel;
        // The spacer is 38 pixels high with the clock path and 0 without.
        spacer->setFixedHeight(style.clockPath ? 38 : 0);
        QPushButton* chipButton = tabButton(page, page->chipInfo().name, tabs.chip);
        chipButton->setFixedSize(160, 40);
        w.dataArrow->setText(QStringLiteral("Data"));
        w.dataArrow->setFixedWidth(100);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        grid->addWidget(w.antenna, 0, 0, 2, 1);
        grid->addWidget(spacer, 0, 1, 1, 1);
        grid->addWidget(chipButton, 1, 1, 2, 3);
        grid->addWidget(w.dataArrow, 1, 4, 2, 1);
        if (style.clockPath) {
            w.clockArrow->setFixedWidth(100);
            w.clockArrow->setText(QStringLiteral("Clock"));
            w.clockLineV->setFixedWidth(2);
            w.clockLineH->setFixedHeight(2);
            grid->addWidget(w.clockLineV, 3, 2, 2, 1);
            grid->addWidget(w.clockLineH, 4, 3, 2, 1);
            grid->addWidget(w.clockArrow, 4, 4, 2, 1);
        }
        auto* column = new QVBoxLayout;
        column->addLayout(grid);
        box->setLayout(column);
    } else if (packetIndex >= 1 && packetIndex <= 4) {
        QVector<Column> columns = {{"Preamble", w.preambleTopBox, w.preambleBottomBox, tabs.preamble},
                                   {"SyncWord", w.syncWordTopBox, w.syncWordBottomBox, tabs.syncWord}};
        if (packetIndex == 4) {
            columns += {{"Length", w.lengthTopBox, w.lengthBottomBox, tabs.length},
                        {"Address", w.addressTopBox, w.addressBottomBox, tabs.address},
                        {"Seqnum", w.seqnumTopBox, w.seqnumBottomBox, tabs.seqnum},
                        {"FCS2", w.fcs2TopBox, w.fcs2BottomBox, tabs.fcs2},
                        {"Data", w.payloadTopBox, w.payloadBottomBox, tabs.payload[3]}};
        } else {
            columns += {{"Payload", w.payloadTopBox, w.payloadBottomBox, tabs.payload[packetIndex - 1]}};
        }
        if (packetIndex >= 2)
            columns += {{"CRC", w.crcTopBox, w.crcBottomBox, tabs.crc}};

        auto* grid = new QGridLayout;
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < columns.size(); ++c) {
            const Column& col = columns.at(c);
            QPushButton* button = tabButton(page, QCoreApplication::translate(context, col.label), col.tab);
            button->setFixedSize(120, 40);
            button->setContentsMargins(0, 0, 0, 0);
            // The length and address buttons are kept so placeLengthAndAddress can move them with
            // their boxes.
            if (packetIndex == 4 && col.top == w.lengthTopBox)
                w.lengthButton = button;
            if (packetIndex == 4 && col.top == w.addressTopBox)
                w.addressButton = button;
            grid->addWidget(col.top, 0, c);
            grid->addWidget(button, 1, c);
            grid->addWidget(col.bottom, 2, c);
        }
        if (packetIndex == 4)
            w.fieldGrid = grid;
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addLayout(grid);
        row->addStretch();
        auto* column = new QVBoxLayout;
        column->addStretch();
        column->addLayout(row);
        column->addStretch();
        box->setLayout(column);
    }
    // Applied to every box, including the empty one that an index outside 0 to 4 gets.
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none; height:143px;}"));
    return box;
}

// Does nothing unless the latest build was for packet 4. The six widgets are removed, then put
// back in rows 0 to 2 in their order, length in column 2 and address in column 3, or the other way
// round when addressFirst is true.
void PacketDiagram::placeLengthAndAddress(PacketDiagramWidgets& w, bool addressFirst)
{
    QGridLayout* grid = w.fieldGrid;
    if (!grid)
        return;
    QWidget* const order[] = {w.lengthTopBox, w.lengthButton, w.lengthBottomBox,
                              w.addressTopBox, w.addressButton, w.addressBottomBox};
    for (QWidget* widget : order) {
        if (widget)
            grid->removeWidget(widget);
    }
    const int lengthColumn = addressFirst ? 3 : 2;
    const int addressColumn = addressFirst ? 2 : 3;
    for (int i = 0; i < 6; ++i) {
        if (order[i])
            grid->addWidget(order[i], i % 3, i < 3 ? lengthColumn : addressColumn);
    }
}
