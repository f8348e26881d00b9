#pragma once

#include "diagramsymbol.h"

// An arrow up, down, left or right (Qt::ArrowType values); horizontal arrows carry a label.
class Arrow : public DiagramSymbol
{
    Q_OBJECT
public:
    explicit Arrow(int direction, QWidget* parent = nullptr);
    ~Arrow() override;

    void setArrowSize(int size);
    void setDirection(int direction);
    int arrowDirection() const { return direction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int arrowSize = 10;
    int direction;
};
