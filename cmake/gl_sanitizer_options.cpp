// Compiled into the programs that open OpenGL contexts (the game and the drawing tests). Under the
// address sanitizer their leak check is off: Mesa's software driver unloads its modules before the
// process exits, so its own allocations are reported with frames no suppression can name. Every
// headless program keeps the leak check.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
