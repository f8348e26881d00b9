#pragma once

// The two transceivers of the second design. They share one register map, one diagram and one
// hook; these are the points where they differ.
enum class DesignBModel
{
    WZ510,
    WZ810
};

// WZ510 drives a clock pin and three pin-function items; WZ810 has one pin and no clock output.
inline bool designBHasClockPin(DesignBModel model)
{
    return model == DesignBModel::WZ510;
}
