<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="it_IT">
<context>
    <name>EstimateCommand</name>
    <message>
        <source>indicare una sola tra --list, --place, --search e --at</source>
        <translation>give only one of --list, --place, --search and --at</translation>
    </message>
    <message>
        <source>Inserisci una quantità valida.</source>
        <translation>Enter a valid quantity.</translation>
    </message>
    <message>
        <source>Seleziona una località valida.</source>
        <translation>Select a valid place.</translation>
    </message>
    <message>
        <source>Nessuna località trovata online per: %1</source>
        <translation>No place found online for: %1</translation>
    </message>
    <message>
        <source>manca il valore di %1</source>
        <translation>missing value of %1</translation>
    </message>
    <message>
        <source>--at vuole una latitudine (-90..90) e una longitudine (-180..180) in gradi decimali</source>
        <translation>--at wants a latitude (-90..90) and a longitude (-180..180) in decimal degrees</translation>
    </message>
    <message>
        <source>nazione sconosciuta: %1</source>
        <translation>unknown country: %1</translation>
    </message>
    <message>
        <source>--kw vale 1, 2 o 3</source>
        <translation>--kw is 1, 2 or 3</translation>
    </message>
    <message>
        <source>--pick vuole un numero intero da 1 in su</source>
        <translation>--pick wants a whole number from 1 up</translation>
    </message>
    <message>
        <source>opzione sconosciuta: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>indicare una tra --list, --place, --search e --at</source>
        <translation>give one of --list, --place, --search and --at</translation>
    </message>
    <message>
        <source>--country vale solo con --list e --place</source>
        <translation>--country only goes with --list and --place</translation>
    </message>
    <message>
        <source>--pick vale solo con --search</source>
        <translation>--pick only goes with --search</translation>
    </message>
    <message>
        <source>--online vale solo con --place</source>
        <translation>--online only goes with --place</translation>
    </message>
    <message>
        <source>--kw e --quantity non valgono con --list</source>
        <translation>--kw and --quantity do not go with --list</translation>
    </message>
    <message>
        <source>per le località online usare --search o --at</source>
        <translation>for places online use --search or --at</translation>
    </message>
    <message>
        <source>--pick %1 oltre i %2 risultati trovati</source>
        <translation>--pick %1 beyond the %2 results found</translation>
    </message>
    <message>
        <source>Uso: ventoria-estimate MODO [OPZIONI]

Stima la produzione annua di piccole turbine eoliche e di un impianto fotovoltaico
con gli stessi calcoli della finestra, senza finestra.

Modi:
  --list [--country NAZIONE]       elenca le località di una nazione, una per riga
  --place ETICHETTA [--country NAZIONE] [--online]
                                   stima per una località della tabella offline
  --search TESTO [--pick N]        cerca online e stima per il risultato N (da 1)
  --at LAT LON                     come un tocco sul globo nel punto indicato

Opzioni:
  --country NAZIONE   "Italia" (predefinita), "San Marino", "Città del Vaticano"
  --kw 1|2|3          potenza della turbina in kW (predefinita 2)
  --quantity Q        numero di turbine (predefinito "1")
  --online            scarica i dati climatici se la località è online
  --resources DIR     legge i file di dati da DIR invece di quelli incorporati
  --lang it|en        lingua dei messaggi e di questo testo (predefinita: quella del
                      sistema); i testi del JSON restano in italiano
  --help              mostra questo testo

La stima è un oggetto JSON sullo standard output; messaggi ed errori vanno sullo
standard error.
Codici di uscita: 0 riuscita, 2 uso errato, 3 località non valida,
4 quantità non valida, 5 nessun risultato della ricerca online.
</source>
        <translation>Usage: ventoria-estimate MODE [OPTIONS]

Estimates the yearly production of small wind turbines and of a photovoltaic plant
with the same calculations as the window, without a window.

Modes:
  --list [--country COUNTRY]       lists the places of a country, one per line
  --place LABEL [--country COUNTRY] [--online]
                                   estimate for a place of the offline table
  --search TEXT [--pick N]         searches online and estimates for result N (from 1)
  --at LAT LON                     as a tap on the globe at the given point

Options:
  --country COUNTRY   "Italia" (default), "San Marino", "Città del Vaticano"
  --kw 1|2|3          turbine power in kW (default 2)
  --quantity Q        number of turbines (default "1")
  --online            downloads the climate data if the place is online
  --resources DIR     reads the data files from DIR instead of the embedded ones
  --lang it|en        language of the messages and of this text (default: the
                      system's); the texts of the JSON stay in Italian
  --help              shows this text

The estimate is a JSON object on standard output; messages and errors go to
standard error.
Exit codes: 0 success, 2 usage error, 3 invalid place,
4 invalid quantity, 5 no online search results.
</translation>
    </message>
    <message>
        <source>lingua sconosciuta: %1 (it o en)</source>
        <translation>unknown language: %1 (it or en)</translation>
    </message>
    <message>
        <source>Provare con --help.</source>
        <translation>Try --help.</translation>
    </message>
    <message>
        <source>cartella non trovata: %1</source>
        <translation>folder not found: %1</translation>
    </message>
</context>
</TS>