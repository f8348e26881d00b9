 * File CRC                                                 = 0x1A5C
const unsigned char rf_config[][2] = 
{
    {0x00, 0x12},
    {0x05, 0xAB},
}; 
