#pragma once

#include "designatransceiver.h"

// Page of the design-A transceiver WZ420 (chip id 13).
class WZ420 : public DesignATransceiver
{
    Q_OBJECT
public:
    WZ420(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ420() override;
};
