#pragma once

#include "designatransceiver.h"

// Page of the design-A transceiver WZ500 with power, preamble and FCS2 items (chip id 1).
class WZ500 : public DesignATransceiver
{
    Q_OBJECT
public:
    WZ500(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ500() override;
};
