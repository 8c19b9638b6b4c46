// makrofeld: the interactive macro processor's window.

// ui
#include "FoAblak.h"
#include "application.h"
#include "startup.h"

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  makro::TfmMakroFeld window;
  makro::ShowCentred(window);
  return application.exec();
}
