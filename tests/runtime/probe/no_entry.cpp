// A library that is not a plug-in: it exports no model factory.
extern "C" __attribute__((visibility("default"))) int probeNothing() { return 0; }
