// Names follow the window description: the About boxes TAboutBox (captioned
// in Russian) and TAboutBox1 (in English), with the same content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/form.h"
#include "platform/platform.h"

// The address that both boxes show and open, and what to do when the
// program that opens it cannot be started. Set before the boxes are made.
struct AboutLink {
  std::string address;
  std::function<void(const LaunchFailure&)> launchFailed;
};
void SetAboutLink(AboutLink link);

// The text of the link in the box of `language`: the address itself when it
// is short; a long one shortened in its middle to kAboutLinkLength
// characters; HomePageLinkText for a page on this computer (a "file:"
// address or a path, as on Windows). The link opens the whole address.
inline constexpr std::size_t kAboutLinkLength = 28;
std::string AboutLinkText(std::int32_t language, const std::string& address);

class TAboutBox : public Form {
 public:
  TAboutBox();
  void Label2Click(Component& sender);

 protected:
  TAboutBox(const FormDesc& desc, std::int32_t language);
};

class TAboutBox1 : public TAboutBox {
 public:
  TAboutBox1();
};

extern TAboutBox* AboutBox;
extern TAboutBox1* AboutBox1;
