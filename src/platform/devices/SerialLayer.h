#pragma once
// The three-call serial layer of the front desk: reset, open port n at a baud rate,
// send bytes. Each call says whether it worked; error() gives the reason in the
// system's words.

#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

namespace kv {

class SerialLayer {
public:
    SerialLayer();
    ~SerialLayer();
    SerialLayer(const SerialLayer&) = delete;
    SerialLayer& operator=(const SerialLayer&) = delete;

    // Closes the port opened before, if any.
    void com_rest();
    // Opens COM<port> (its device from PortDevicePath) at the baud rate, 8N1, raw.
    bool com_init(int port, int baud);
    // Sends the bytes as given and waits until they have left.
    bool com_send(const QByteArray& bytes);
    bool isOpen() const;
    QString error() const { return error_; }

private:
    std::unique_ptr<QSerialPort> port_;
    QString name_, path_;  // of the port opened last
    QString error_;
};

// The port of the receipt printer and the drawer: opened anew before each receipt,
// printout or kick, and left open afterwards.
SerialLayer& PrinterSerialPort();

}  // namespace kv
