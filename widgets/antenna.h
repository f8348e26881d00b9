#pragma once

#include "diagramsymbol.h"

// An antenna: mast, V head and a feed line with its label to the left (direction 3) or right.
class Antenna : public DiagramSymbol
{
    Q_OBJECT
public:
    explicit Antenna(int direction, QWidget* parent = nullptr);
    ~Antenna() override;

    void setHeadSize(int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int headSize = 20;
    int direction;
};
