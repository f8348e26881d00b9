#pragma once

#include "diagramsymbol.h"

// A plain vertical (orientation 2) or horizontal line between diagram blocks.
class Line : public DiagramSymbol
{
    Q_OBJECT
public:
    explicit Line(int orientation, QWidget* parent = nullptr);
    ~Line() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int orientation;
};
