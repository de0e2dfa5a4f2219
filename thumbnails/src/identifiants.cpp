// Identifiers of the shell's interfaces and of VakorViewer's class, type library and application.
#include "vakorviewer/shell.hpp"

namespace vakor {

using suite::com::guid;

// The text is parsed by guid only on the first call, into a function-local static; later calls
// return a reference to that same object, and C++ runs this initialisation once even when several
// threads call together.
const IID& IPersist::iid() {
    static const IID id = guid("{0000010C-0000-0000-C000-000000000046}");
    return id;
}
const IID& IPersistFile::iid() {
    static const IID id = guid("{0000010B-0000-0000-C000-000000000046}");
    return id;
}
const IID& IExtractImage::iid() {
    static const IID id = guid("{BB2E617C-0920-11D1-9A0B-00C04FC2D6C1}");
    return id;
}
const IID& IExtractImage2::iid() {
    static const IID id = guid("{953BB1EE-93B4-11D1-98A3-00C04FB687DA}");
    return id;
}
// Same pattern as the interface accessors: the returned reference stays valid for the program's
// lifetime, so callers may keep it.
const CLSID& CLSID_VakorViewerExt() {
    static const CLSID id = guid("{3D6F1B2A-7C4E-4B9D-A2E8-5F0C61D7B934}");
    return id;
}
const suite::com::GUID& LIBID_VakorViewerLib() {
    static const suite::com::GUID id = guid("{8E27C5A1-0B3D-4F6E-9C48-D1A2B3E4F560}");
    return id;
}
const IID& IID_IVakorViewerExt() {
    static const IID id = guid("{C41A9E73-5D2B-4A08-B6F1-7E3C0D9A2B85}");
    return id;
}
const suite::com::GUID& APPID_VakorViewer() {
    static const suite::com::GUID id = guid("{6B8D2F4E-1A3C-4E5B-8D7F-9C0A1B2E3D46}");
    return id;
}

}  // namespace vakor
