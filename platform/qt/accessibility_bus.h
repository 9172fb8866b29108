// The window's objects on the accessibility bus (AT-SPI), read by screen
// readers. Qt 6.4's bridge takes every org.freedesktop.DBus.Properties call
// for a Get or Set of one property and reads the call's second argument
// even when there is none: one GetAll, the call that screen readers and
// AT-SPI libraries make to read an object's properties at once, ends the
// program (a read past the end of the arguments). The guard stands in front
// of the bridge on the bus: it answers GetAll itself, from the same
// accessible objects, refuses a Get or Set that lacks its arguments, and
// hands every other call to the bridge.
#pragma once

// Puts the guard in front of the bridge once the bridge is on the bus (when
// a screen reader asks for it, or at once under
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Call once, after the QApplication is made.
void GuardAccessibilityBus();
