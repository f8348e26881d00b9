#pragma once

class ChipWidget;
class EncoderDiagram;
struct EncoderModel;

// The whole edit-item hook of an encoder transmitter page: the frame rules, then what the model
// has of the data-rate maximum, the clock routing and symbols, the pin selectors, the power-step
// lists and the output frequency shown in two tabs.
class EncoderHookRules
{
public:
    static void apply(ChipWidget* page, const EncoderModel& model, EncoderDiagram& diagram, int eid, int index);

private:
    static void rateMaximum(ChipWidget* page, const EncoderModel& model, int eid, int index);
    static void dataModeRouting(ChipWidget* page, int index);
    static void mirrorFrequency(ChipWidget* page, int from, int to);
};
