// What the library's load entry point did, for the JVM test's checks.
#pragma once

// How many times JNI_OnLoad ran in this process, and the version it last returned (0 before).
int jniOnLoadCount();
int jniOnLoadResult();
