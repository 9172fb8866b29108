// Drops files on a window as a file manager does, through the XDND protocol
// (version 5) with a "text/uri-list" of file: addresses, the pointer left
// alone: the drag enters the window, moves to its middle, and drops there
// once the window has answered whether it takes the drop. Then it hands the
// list over when the window asks for it, and waits for the window to finish.
//
//   xdnd_drop WINDOW FILE...   (WINDOW in decimal or 0x hex, FILE full paths)
//
// Exit status: 0 the window took the drop, 1 it refused it, 2 no answer in
// 20 seconds or bad usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* display;
Window source, target;
Atom XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndDrop, XdndFinished, XdndLeave, XdndSelection, XdndActionCopy,
    UriList;

// The file: address of a path, every byte but the unreserved ones and '/' escaped.
std::string FileAddress(const char* path) {
  std::string address = "file://";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (std::isalnum(*p) || std::strchr("/-._~", *p)) {
      address += static_cast<char>(*p);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", *p);
      address += escaped;
    }
  }
  return address;
}

void Send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// The next event, or false once the deadline has passed.
bool NextEvent(XEvent& e, std::chrono::steady_clock::time_point deadline) {
  while (!XPending(display)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &e);
  return true;
}

// Gives the list to whoever asks for the selection.
void AnswerSelectionRequest(const XSelectionRequestEvent& request, const std::string& list) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  if (request.target == UriList && request.property != None) {
    XChangeProperty(display, request.requestor, request.property, UriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW FILE...\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd_drop: no display\n");
    return 2;
  }
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  std::string list;
  for (int i = 2; i < argc; ++i) list += FileAddress(argv[i]) + "\r\n";

  const auto atom = [](const char* name) { return XInternAtom(display, name, False); };
  XdndAware = atom("XdndAware");
  XdndEnter = atom("XdndEnter");
  XdndPosition = atom("XdndPosition");
  XdndStatus = atom("XdndStatus");
  XdndDrop = atom("XdndDrop");
  XdndFinished = atom("XdndFinished");
  XdndLeave = atom("XdndLeave");
  XdndSelection = atom("XdndSelection");
  XdndActionCopy = atom("XdndActionCopy");
  UriList = atom("text/uri-list");

  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // A time stamp from the server: that of a change to our own window.
  XSelectInput(display, source, PropertyChangeMask);
  XChangeProperty(display, source, XdndAware, XA_ATOM, 32, PropModeAppend, nullptr, 0);
  XEvent e;
  Time now = CurrentTime;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (now == CurrentTime && NextEvent(e, deadline))
    if (e.type == PropertyNotify) now = e.xproperty.time;
  XSetSelectionOwner(display, XdndSelection, source, now);

  // The middle of the window, on the screen.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, target, &attributes)) return 2;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2, &x,
                        &y, &child);

  Send(XdndEnter, 5L << 24, static_cast<long>(UriList), 0, 0);
  Send(XdndPosition, 0, (static_cast<long>(x) << 16) | y, static_cast<long>(now), static_cast<long>(XdndActionCopy));
  bool dropped = false;
  while (NextEvent(e, deadline)) {
    if (e.type == SelectionRequest) {
      AnswerSelectionRequest(e.xselectionrequest, list);
    } else if (e.type == ClientMessage && e.xclient.message_type == XdndStatus && !dropped) {
      if (!(e.xclient.data.l[1] & 1)) {
        Send(XdndLeave, 0, 0, 0, 0);
        std::printf("refused\n");
        return 1;
      }
      Send(XdndDrop, 0, static_cast<long>(now), 0, 0);
      dropped = true;
    } else if (e.type == ClientMessage && e.xclient.message_type == XdndFinished) {
      const bool accepted = (e.xclient.data.l[1] & 1) != 0;
      std::printf(accepted ? "dropped\n" : "refused\n");
      return accepted ? 0 : 1;
    }
  }
  std::fprintf(stderr, "xdnd_drop: no answer from the window\n");
  return 2;
}
