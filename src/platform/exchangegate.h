#pragma once
// What the input gate (pump.cpp) does as the exchange (exchange.cpp) begins,
// is abandoned and ends. Between those two units only.

// The outermost exchange begins.
void gateExchangeBegins();
// The running exchange has just been abandoned.
void gateExchangeAbandoned();
// The outermost exchange has ended (abandoned: it had been abandoned).
void gateExchangeEnded(bool abandoned);
