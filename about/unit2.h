// The About boxes: TAboutBox (captioned in Russian) and TAboutBox1 (in
// English), with the same content.
#pragma once

#include "platform/form.h"

class TAboutBox : public Form {
 public:
  TAboutBox();
  void Label2Click(Component& sender);

 protected:
  explicit TAboutBox(const FormDesc& desc);
};

class TAboutBox1 : public TAboutBox {
 public:
  TAboutBox1();
};

extern TAboutBox* AboutBox;
extern TAboutBox1* AboutBox1;
