#include "gnss/core/G2Texts.h"

#include "tools/base/QVBaseApp.h"

namespace {

QString englishText(int id)
{
    switch (id) {
    case 15141: return QStringLiteral("Start raw data logging on the receiver?");
    case 15143: return QStringLiteral("Reading the radio settings");
    case 15144: return QStringLiteral("Writing the radio settings");
    case 15145: return QStringLiteral("Setting up the GSM modem");
    case 15147: return QStringLiteral("Connecting to the NTRIP caster");
    case 15146: return QStringLiteral("Setting up the receiver's modem");
    case 15150: return QStringLiteral("Configuring the receiver for the corrections");
    case 15148: return QStringLiteral("Opening the connection to the server");
    case 26656: return QStringLiteral("The receiver's G24 modem cannot wait for connections as a network server.");
    case 93160: return QStringLiteral("%1 cannot be sent to the receiver's modem: it holds a double quote or a control character, or an address holds a blank.");
    case 93161: return QStringLiteral("The mountpoint cannot be used: its name is empty or holds a blank, a quote, one of ,;*$ or a control character.");
    case 15160: return QStringLiteral("Setting up the receiver's modem");
    case 15599: return QStringLiteral("Connecting to the internet");
    case 15600: return QStringLiteral("Waiting for the receiver's internet connection");
    case 15601: return QStringLiteral("Dialling the reference station");
    case 15603: return QStringLiteral("Setting up the Bluetooth network to the receiver");
    case 15861: return QStringLiteral("The Bluetooth network was not enabled at start-up. Restart the controller and connect again.");
    case 15862: return QStringLiteral("The Bluetooth network to the receiver could not be joined.");
    case 15617: return QStringLiteral("The receiver does not answer at its network address.");
    case 15863: return QStringLiteral("The controller is connected to a desktop computer: the Bluetooth network cannot be used.");
    case 26707: return QStringLiteral("The receiver's server is reachable at %1, port %2.");
    case 93140: return QStringLiteral("%1 cannot be sent to the receiver: it holds a quote, an apostrophe, '$', '&', a comma or a control character.");
    case 93141: return QStringLiteral("%1 cannot be sent to the receiver: it holds \"%%\" or a control character, or is too long.");
    case 92740: return QStringLiteral("Testing internet connection");
    case 92741: return QStringLiteral("Initializing NTRIPServer");
    case 26438: return QStringLiteral("Configuring the receiver");
    case 26439: return QStringLiteral("Waiting for the receiver to finish starting up");
    case 92860: return QStringLiteral("Accessing internal UHF");
    case 92861: return QStringLiteral("The internal UHF is ready for VAVozedu.");
    case 92862: return QStringLiteral("The selected antenna model is missing from the instrument's firmware. Elevation errors will occur without addressing the antenna problem.");
    case 92840: return QStringLiteral("Initializing GSM");
    case 92841: return QStringLiteral("Connecting to NTRIP caster");
    case 92842: return QStringLiteral("Initializing TCP connection");
    case 92843: return QStringLiteral("Connected to NTRIP caster");
    case 92844: return QStringLiteral("Initializing PPP connection");
    case 92845: return QStringLiteral("Initializing SIM card");
    case 92846: return QStringLiteral("Waiting for signal");
    case 92960: return QStringLiteral("Powering radio");
    case 92961: return QStringLiteral("Powering GSM");
    case 93200: return QStringLiteral("The setting \"%1\" holds a character the receiver cannot take (a double quote, comma, brace, percent sign or control character).");
    case 15159: return QStringLiteral("Setting up the radio");
    case 15163: return QStringLiteral("Switching the receiver's modem on");
    case 16300: return QStringLiteral("The receiver's modem did not switch on.");
    case 93460: return QStringLiteral("%1 cannot be sent to the receiver: it holds a comma, '*', '$' or a control character, or is too long.");
    case 15156: return QStringLiteral("Switching the receiver to its radio");
    case 15295: return QStringLiteral("Reading the receiver's radio");
    case 15296: return QStringLiteral("Connecting to the server");
    case 15297: return QStringLiteral("Setting the caster address");
    case 15298: return QStringLiteral("Setting the receiver's external port");
    case 26804: return QStringLiteral("Raw Data Logging");
    case 26806: return QStringLiteral("A file of this name is already on the receiver. Please enter another name.");
    case 35578: return QStringLiteral("The receiver could not start recording.");
    case 35588: return QStringLiteral("The receiver offers no data logging.");
    case 35589: return QStringLiteral("The receiver offers no kinematic logging.");
    case 35590: return QStringLiteral("The receiver reported an error while logging.");
    case 35591: return QStringLiteral("The chosen rate needs an upgrade of the receiver.");
    case 92980: return QStringLiteral("%1 cannot be sent to the receiver's module: it is longer than 255 characters.");
    case 92981: return QStringLiteral("The point name %1 cannot be sent to the receiver: it holds a comma, '|' or a control character.");
    case 93100: return QStringLiteral("The call sign message is longer than 99 characters: it was not sent.");
    case 92780: return QStringLiteral("%1 cannot be sent to the receiver: it holds a comma, '|', a double quote or a control character, or is too long.");
    case 93180: return QStringLiteral("%1 cannot be sent to the receiver's module: it holds a comma, '*', '$' or a control character, or is too long.");
    case 93181: return QStringLiteral("The file name %1 cannot be used on the receiver: it is empty or too long, or holds a comma, '*', '$', '/', '\\', '..' or a control character.");
    case 92940: return QStringLiteral("The simulated receiver runs only in a demo profile; choose a demo profile to connect to it.");
    case 15192: return QStringLiteral("Correction Link");
    case 15602: return QStringLiteral("Reading mountpoint %1 of %2");
    case 15604: return QStringLiteral("The rover link is established.");
    case 15605: return QStringLiteral("The rover link is interrupted.");
    case 15614: return QStringLiteral("The receiver reported: %1");
    case 15615: return QStringLiteral("The receiver module reported: %1");
    case 15455: return QStringLiteral("Do not ask again");
    case 15598: return QStringLiteral("The port for the correction data could not be opened.");
    case 15606: return QStringLiteral("GNSS Position");
    case 15607: return QStringLiteral("Mountpoint %1 could not be reached; connected to %2.");
    case 15608: return QStringLiteral("Mountpoint %1 and every other caster could not be reached.");
    case 15609: return QStringLiteral("The correction stream of %1 ended and no caster could be reached again.");
    case 15610: return QStringLiteral("Reference Station");
    case 15611: return QStringLiteral("Corrections come from reference station %1, not from station %2.");
    case 15612: return QStringLiteral("NTRIP Caster");
    case 15613: return QStringLiteral("Corrections now come from %1.");
    case 15620: return QStringLiteral("The receiver has no position yet.");
    case 15621: return QStringLiteral("The caster does not have this mountpoint.");
    case 15622: return QStringLiteral("The caster refused the user name or password.");
    case 15623: return QStringLiteral("The caster refused the connection: the user is already connected.");
    case 15624: return QStringLiteral("The caster reported an internal error.");
    case 15625: return QStringLiteral("The caster does not support this request.");
    case 15626: return QStringLiteral("The caster is not available at the moment.");
    case 15627: return QStringLiteral("No correction data arrived from the caster in time.");
    case 15855: return QStringLiteral("The caster refused the correction data: %1");
    case 16552: return QStringLiteral("Sending");
    case 26418: return QStringLiteral("GNSS Connection");
    // The connection thread's wait: a title and a status per request, and
    // the steps of a connect; one line of the box each.
    case 26461: return QStringLiteral("GNSS Receiver");
    case 26428: return QStringLiteral("Connecting to the receiver");
    case 26440: return QStringLiteral("Connecting over Bluetooth");
    case 16686: return QStringLiteral("Reading the logging state");
    case 16687: return QStringLiteral("Setting the correction input");
    case 26456: return QStringLiteral("Keeping the correction link");
    case 26462: return QStringLiteral("Data Link");
    case 26463: return QStringLiteral("Starting the correction link");
    case 26464: return QStringLiteral("Data Link");
    case 26465: return QStringLiteral("Stopping the correction link");
    case 26466: return QStringLiteral("Data Link");
    case 26484: return QStringLiteral("The correction link is up");
    case 26481: return QStringLiteral("Caster");
    case 26482: return QStringLiteral("Reading the source table");
    case 26483: return QStringLiteral("Connecting to the mountpoint");
    case 35580: return QStringLiteral("Format Memory");
    case 35581: return QStringLiteral("Formatting the receiver's memory...");
    case 15154: return QStringLiteral("Reading the L-band settings");
    case 15155: return QStringLiteral("Sending the L-band settings");
    case 26419: return QStringLiteral("Set up the reference receiver on a known or an automatic position.");
    case 26821: return QStringLiteral("Not available");
    case 26523: return QStringLiteral("The receiver does not answer as this receiver model.");
    case 92640: return QStringLiteral("%1 cannot be sent to the receiver: it holds a comma, '*', '$' or a control character, or is too long.");
    case 92641: return QStringLiteral("No mountpoint is chosen.");
    case 15822: return QStringLiteral("The radio did not report the frequencies of all eight channels.");
    case 92800: return QStringLiteral("%1 cannot be sent to the receiver: it holds '|', ',', a control character or, in a user name or mountpoint, ':', or is too long.");
    case 26429: return QStringLiteral("Coordinate Systems");
    case 26444: return QStringLiteral("Autonomous");
    case 26446: return QStringLiteral("The position lies outside the useful range of the job's coordinate system.");
    case 26447: return QStringLiteral("No solution");
    case 26448: return QStringLiteral("No data");
    case 26449: return QStringLiteral("None");
    case 26450: return QStringLiteral("Auto");
    case 26451: return QStringLiteral("Old corr.");
    case 26452: return QStringLiteral("SBAS");
    case 26457: return QStringLiteral("DGPS");
    case 26458: return QStringLiteral("Float");
    case 26459: return QStringLiteral("Fixed");
    case 26473: return QStringLiteral("Not sending");
    case 26474: return QStringLiteral("DOP\n-");
    case 27038: return QStringLiteral("Tilt over limit");
    case 27044: return QStringLiteral("Too few satellites");
    case 27045: return QStringLiteral("Corrections too old");
    case 27046: return QStringLiteral("Wrong reference station");
    case 27047: return QStringLiteral("Solution type not met");
    case 27048: return QStringLiteral("PDOP too high");
    case 27049: return QStringLiteral("Precision not met");
    case 27051: return QStringLiteral("No grid coordinates");
    case 27052: return QStringLiteral("Epoch not averaged");
    case 27053: return QStringLiteral("1 more epoch needed");
    case 27054: return QStringLiteral("%1 more epochs needed");
    case 27056: return QStringLiteral("Complete");
    case 27057: return QStringLiteral("The recorded point %1 could not be stored in the job.");
    case 28465: return QStringLiteral("Coordinate System");
    case 91420: return QStringLiteral("No receiver driver serves the model %1.");
    case 91421: return QStringLiteral("The receiver driver %1 is not part of this program version.");
    case 91422: return QStringLiteral("The Bluetooth device of the profile was not found.");
    case 91423: return QStringLiteral("This controller has no Bluetooth adapter.");
    case 93220: return QStringLiteral("Connecting the receiver to the internet corrections");
    case 93221: return QStringLiteral("Reading the Skelvar settings");
    case 93222: return QStringLiteral("Writing the Skelvar settings");
    case 93223: return QStringLiteral("The file the receiver is logging to was not deleted.");
    case 93224: return QStringLiteral("Delete Files");
    case 93225: return QStringLiteral("The receiver logs at most %1 times a second; its fastest interval is used.");
    case 93226: return QStringLiteral("Skelvar");
    default: break;
    }
    return QString();
}

} // namespace

QString G2Text(int id)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? englishText(id) : text;
}
