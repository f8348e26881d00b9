#pragma once

#include "designatransceiver.h"

// Page of the design-A transceiver WZ800: the rules of WZ500 with two pins and the sequence-number titles of WZ420 (chip id 9).
class WZ800 : public DesignATransceiver
{
    Q_OBJECT
public:
    WZ800(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ800() override;
};
