#pragma once

#include "designbtransceiver.h"

// Page of the design-B transceiver WZ810: one data pin, no clock output (chip id 15).
class WZ810 : public DesignBTransceiver
{
    Q_OBJECT
public:
    WZ810(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ810() override;
};
