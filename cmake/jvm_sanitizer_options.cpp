// Compiled into the programs that start a Java VM in-process. The VM catches SIGSEGV on purpose
// (null checks, safepoints), so under the address sanitizer its handler must stay in place, and
// the VM's own allocations at exit are not ours to report.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}
#endif
