#pragma once
// The control and its property page as components: reference counting, interface
// query, and the dispatch interface through which the host calls the methods by name.

#include <string>
#include <vector>

#include "mervelt/automation.hpp"
#include "mervelt/controle.hpp"

namespace mervelt {

// One automation method: its name and DISPID.
struct DescriptionMethode {
    const char* nom;
    int32_t dispid;
};
// The 49 methods of the dispatch interface, in DISPID order.
std::vector<DescriptionMethode> methodes();

class CObjetMervelt final : public suite::com::Object<IDispatch> {
public:
    HRESULT GetIDsOfNames(const char* nom, int32_t* dispid) override;
    HRESULT Invoke(int32_t dispid, Variant* args, uint32_t nombre, Variant* resultat,
                   uint32_t* argErr) override;
    CMerveltCtrl& Controle() { return m_Controle; }

protected:
    void* find_interface(const IID& iid) override;

private:
    CMerveltCtrl m_Controle;
};

// The property page: no control to exchange.
class CPageMervelt final : public suite::com::Object<suite::com::IUnknown> {
protected:
    void* find_interface(const IID& iid) override;
};

}  // namespace mervelt
