#pragma once

// Faults and bad files: each row sets up a ledger, brings in one fault and
// checks the file against the records the program confirmed as stored.

#include <QObject>

class Stoerfaelle : public QObject {
    Q_OBJECT

private slots:
    void schreibFehler_data();
    void schreibFehler();
    void leseFehler_data();
    void leseFehler();
    void plattenVoll_data();
    void plattenVoll();
    void absturz_data();
    void absturz();
    void schlechteDatei_data();
    void schlechteDatei();
    void keinKassenbuch_data();
    void keinKassenbuch();
    void ohneSchreibrecht();
    void nurLesbar();
    void fremdesAmProtokoll_data();
    void fremdesAmProtokoll();
    void fremdesAmProtokollAlsNobody();
    void fensterNachAbsturz_data();
    void fensterNachAbsturz();
    void fensterFremdesAnhaengen();
    void gesperrt();
    void gesperrtVonAnderemProzess();
    void ersetztOderGeloescht_data();
    void ersetztOderGeloescht();
    void arbeitsverzeichnisGewechselt();
    void fensterStart_data();
    void fensterStart();
    void dialogOeffnen_data();
    void dialogOeffnen();
};
