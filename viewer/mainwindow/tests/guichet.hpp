// Answers the real Qt boxes and dialogs of a program under test while they wait in their
// modal loops, from queues, and writes down what they said.
#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "suite/forms.hpp"
#include "suite/host.hpp"

namespace ombrix::test {

// Answers the program's Qt boxes and dialogs while they wait in their modal loops.
class Guichet : public QObject {
public:
    Guichet();
    ~Guichet() override;
    std::deque<suite::MsgAnswer> answers;  // next message-box answers (else the default button)
    std::deque<std::optional<std::string>> inputs;  // next input-box answers (else cancelled)
    std::deque<std::string> files;                  // next file-dialog choices (else cancelled)
    std::vector<std::string> messages;              // the message-box texts shown
    std::vector<std::string> modal;                 // "modal: NAME" for each form shown modally
    // Each modal form shown runs the next script once it is up (else it stays up).
    void script(std::function<void(suite::forms::Form&)> s);

protected:
    void timerEvent(QTimerEvent*) override;

private:
    int timer_ = 0;
};

}  // namespace ombrix::test
