/*
 * The base factory makes SystemSerialPort objects; system() returns one function-local static
 * instance.
 */
#include "serialportfactory.h"

#include "systemserialport.h"

SerialPort* SerialPortFactory::createPort(QObject* parent) const
{
    return new SystemSerialPort(parent);
}

const SerialPortFactory& SerialPortFactory::system()
{
    static const SerialPortFactory factory;
    return factory;
}
