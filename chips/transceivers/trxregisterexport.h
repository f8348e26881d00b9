#pragma once

// The export line that belongs to one converted item of a transceiver page.
struct TrxRegisterExport
{
    enum class Kind
    {
        NotHandled, // the model does not convert this Eid: the page's base operation takes it
        ItemName,   // one export line under the item's database name
        Label,      // one export line under the fixed label
        NoLine      // converted without an export line
    };
    Kind kind = Kind::NotHandled;
    const char* label = nullptr;

    static TrxRegisterExport itemName() { return {Kind::ItemName, nullptr}; }
    static TrxRegisterExport labelled(const char* text) { return {Kind::Label, text}; }
};
