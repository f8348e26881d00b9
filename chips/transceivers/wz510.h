#pragma once

#include "designbtransceiver.h"

// Page of the design-B transceiver WZ510 with its clock pin and three pin functions (chip id 14).
class WZ510 : public DesignBTransceiver
{
    Q_OBJECT
public:
    WZ510(S_ChipsTable chip, QWidget* parent = nullptr);
    ~WZ510() override;
};
