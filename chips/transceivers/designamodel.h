#pragma once

// The four transceivers of the first design. They share one register map and one hook; these
// are the points where they differ.
enum class DesignAModel
{
    WZ420,
    WZ421,
    WZ500,
    WZ800
};

// WZ500 and WZ800: power, preamble and FCS2 items, the direct-mode choice of item 0x2000 in the
// pin registers, their own pin-function codes, antenna and arrow rules.
inline bool designAHasRadioExtras(DesignAModel model)
{
    return model == DesignAModel::WZ500 || model == DesignAModel::WZ800;
}

// WZ800 has no second pin: its data-pin item offers the first and the third pin only.
inline bool designAHasSecondPin(DesignAModel model)
{
    return model != DesignAModel::WZ800;
}

// The sequence-number title of WZ500 keeps every digit of the value; the others cut it to the field.
inline bool designAWideSeqnumTitle(DesignAModel model)
{
    return model == DesignAModel::WZ500;
}
