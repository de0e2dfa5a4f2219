// The thumbnailer command as it runs; `main` and the tests start it here.
#pragma once

namespace vakor {

// vakorviewer-thumbnailer -s SIZE INPUT OUTPUT.png
// vakorviewer-thumbnailer --register|--unregister [--user] [--prefix FOLDER]
// Returns the exit status: 0 done, 1 no thumbnail (OUTPUT untouched) or registration
// failed, 2 usage error.
int programme(int argc, char** argv);

}  // namespace vakor
