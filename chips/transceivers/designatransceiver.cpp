/*
 * Connects the design-A page to its shared helpers. The diagram box comes from PacketDiagram with
 * the design-A layout, item changes go to DesignAHookRules, and register conversion goes to a
 * DesignARegisterMap built for the page's model. Each hook builds its helper anew on every call,
 * so the only state kept between calls is the model and the widgets member that the diagram fills
 * and the hook rules reuse.
 */
#include "designatransceiver.h"

#include "designahookrules.h"
#include "designaregistermap.h"
#include "edititem.h"
#include "packetdiagram.h"
#include "trxpagecontext.h"

#include <QCoreApplication>

DesignATransceiver::DesignATransceiver(DesignAModel model, S_ChipsTable chip, QWidget* parent)
    : ChipWidget(std::move(chip), parent), model(model)
{
}

DesignATransceiver::~DesignATransceiver() = default;

QGroupBox* DesignATransceiver::createDiagramBox(int packetIndex)
{
    return PacketDiagram::build(this, PacketDiagram::designA(), widgets, packetIndex);
}

void DesignATransceiver::editItemChangedHook(EditItem* item, QString text, int index)
{
    Q_UNUSED(text)
    DesignAHookRules(this, model, widgets).apply(item, index);
}

// The export kind chooses the line: the item's own name, the map's label, or no line at all. Only
// NotHandled falls through to the generic ChipWidget conversion.
bool DesignATransceiver::editItem2RegData(EditItem* item, S_ItemsTable row)
{
    TrxPageContext context(this);
    const DesignARegisterMap::Export result = DesignARegisterMap(model).convert(row.eid, context);
    switch (result.kind) {
    case DesignARegisterMap::Export::Kind::ItemName:
        appendExportLine(item);
        return true;
    case DesignARegisterMap::Export::Kind::Label:
        appendExportLine(QString::fromLatin1(result.label), item);
        return true;
    case DesignARegisterMap::Export::Kind::NoLine:
        return true;
    case DesignARegisterMap::Export::Kind::NotHandled:
        break;
    }
    return ChipWidget::editItem2RegData(item, row);
}
