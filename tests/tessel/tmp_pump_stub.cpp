// Empty definition: callers link and return at once, with no messages pumped.
void PumpWaitingMessages() {}
