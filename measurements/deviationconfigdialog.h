#pragma once

#include "testconfigdialog.h"

class QGroupBox;

// The settings of the FM deviation test: the number of rule rows and the step chain of one point
// (IDLE, delays, the chip configuration, the -Peak and +Peak phases and the units of the result).
class DeviationConfigDialog : public TestConfigDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        ConditionCount = 0xFBE0,
        StartIdle = 0xFBF0,
        StartDelay = 0xFBF1,
        ConfigDelay = 0xFBF2,
        MinusIdle = 0xFBF3,
        MinusModulationDelay = 0xFBF4,
        MinusReadDelay = 0xFBF5,
        MinusUnit = 0xFBF6,
        PlusIdle = 0xFBF7,
        PlusModulationDelay = 0xFBF8,
        PlusReadDelay = 0xFBF9,
        PlusUnit = 0xFBFA,
        DeviationUnit = 0xFBFB,
    };

    DeviationConfigDialog(const S_ChipsTable& chip, QWidget* parent);
    ~DeviationConfigDialog() override;

    static Policy deviationPolicy();

public slots:
    void onClickedSaveBtn();

private:
    QGroupBox* createConditionBox();
    QGroupBox* createStepBox();
};
