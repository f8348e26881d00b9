/*
 * Serves the design-B page: builds its packet diagram, passes item changes to DesignBHookRules and
 * turns each item into register writes through DesignBRegisterMap. The diagram has the clock path
 * only when designBHasClockPin is true for the model. Each conversion uses a fresh
 * DesignBPageContext over this page, and the export kind decides which line, if any, is appended;
 * items the map does not handle go to ChipWidget.
 */
#include "designbtransceiver.h"

#include "designbhookrules.h"
#include "designbpagecontext.h"
#include "designbregistermap.h"
#include "edititem.h"
#include "packetdiagram.h"

#include <QCoreApplication>

DesignBTransceiver::DesignBTransceiver(DesignBModel model, S_ChipsTable chip, QWidget* parent)
    : ChipWidget(std::move(chip), parent), model(model)
{
}

DesignBTransceiver::~DesignBTransceiver() = default;

QGroupBox* DesignBTransceiver::createDiagramBox(int packetIndex)
{
    const PacketDiagram::Style& style =
        designBHasClockPin(model) ? PacketDiagram::designB() : PacketDiagram::designBWithoutClock();
    return PacketDiagram::build(this, style, widgets, packetIndex);
}

void DesignBTransceiver::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    DesignBHookRules(this, model, widgets).apply(item, index);
}

bool DesignBTransceiver::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    DesignBPageContext context(this);
    const DesignBRegisterMap::Export result = DesignBRegisterMap(model).convert(row.eid, context);
    switch (result.kind) {
    case DesignBRegisterMap::Export::Kind::ItemName:
        appendExportLine(item);
        return true;
    case DesignBRegisterMap::Export::Kind::Label:
        // The label is translated in the context of the model class, as its other texts are.
        appendExportLine(QCoreApplication::translate(metaObject()->className(), result.label), item);
        return true;
    case DesignBRegisterMap::Export::Kind::NoLine:
        return true;
    case DesignBRegisterMap::Export::Kind::NotHandled:
        break;
    }
    // Only NotHandled reaches here, so ChipWidget converts the item its own way.
    return ChipWidget::editItem2RegData(item, row);
}
