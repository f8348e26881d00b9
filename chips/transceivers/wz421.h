#pragma once

#include "designatransceiver.h"

// Page of the design-A transceiver WZ421 (the rules of WZ420) (chip id 12).
class WZ421 : public DesignATransceiver
{
    Q_OBJECT
public:
    WZ421(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ421() override;
};
