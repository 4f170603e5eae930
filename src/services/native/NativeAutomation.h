#pragma once

// Adds the native side to the automation driver: the snapshot member "native"
// (every request the desktop stand-in received, by method name, oldest first)
// and the command {"cmd":"native","call":"OnJavaBack"} /
// {"cmd":"native","call":"OnJavaMassage","arg":"TEXT"}, which hands the call
// to the bridge object during the next frame. Safe to call more than once.
void InstallNativeAutomation();
