// Handing a URL or a file path to another program.
#pragma once

#include <string>

class Form;

// Opens the target with the browser program of the settings when
// BrowserChoice is 1, otherwise with its default handler. Read at every call.
void LaunchInBrowser(const Form* owner, const std::string& target);
// Opens the target with its default handler.
void OpenWithShell(const Form* owner, const std::string& target);
