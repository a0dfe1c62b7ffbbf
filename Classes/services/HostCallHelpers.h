// The two ways the game calls its host activity: a static method with no argument, or with one
// string. They go through the engine's current host calls: JNI inside a JVM, the recording
// stand-in elsewhere. A class or method the host lacks makes a call do nothing.
#pragma once

#include <string>

// Calls the static method `method` ("()V") of the host class.
void callStaticJavaFunctionByName(const char* method);
// Calls the static method `method` ("(Ljava/lang/String;)V") of the host class with `value`,
// handed over as a new Java string (modified UTF-8, whatever bytes `value` holds).
void callStaticJavaFunctionByNameSTRING(const char* method, const std::string& value);

// The class the requests go to: "com/kestrelplay/juicestormgame/TopActivity".
std::string hostClassPath();
// For tests only: sends the requests to another class (the JVM test's class that lacks some of
// the methods); an empty path restores the host class.
void setHostClassPathForTests(const std::string& classPath);
