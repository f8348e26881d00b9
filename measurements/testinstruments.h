#pragma once

class Device;

// The devices a test window checks before its first point, through their device faces. A test
// window is handed the ones it needs by whoever opens it; a missing face counts as not connected.
struct TestInstruments
{
    Device* board = nullptr;
    Device* analyzer = nullptr;
    Device* ammeter = nullptr;
    Device* supply = nullptr;
    Device* generator = nullptr;
};
