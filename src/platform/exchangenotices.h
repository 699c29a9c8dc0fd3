#pragma once
// What the busy notices (pump.cpp) show as the exchange (exchange.cpp) is
// abandoned and ends. Between those two units only.

// The running exchange has just been abandoned.
void noticeExchangeAbandoned();
// The outermost exchange has ended (abandoned: it had been abandoned).
void noticeExchangeEnded(bool abandoned);
