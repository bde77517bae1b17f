<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="it_IT">
<context>
    <name>EstimateCommand</name>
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
        <source>--online vale solo con --place</source>
        <translation>--online only goes with --place</translation>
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
    <message>
        <source>--site vale open, rural, suburban o urban</source>
        <translation>--site is open, rural, suburban or urban</translation>
    </message>
    <message>
        <source>--hub vuole un&apos;altezza del mozzo da 3 a 60 m</source>
        <translation>--hub needs a hub height from 3 to 60 m</translation>
    </message>
    <message>
        <source>--tilt vuole un&apos;inclinazione da 0 a 90 gradi</source>
        <translation>--tilt needs a tilt from 0 to 90 degrees</translation>
    </message>
    <message>
        <source>--azimuth vuole un orientamento da -180 a 180 gradi</source>
        <translation>--azimuth needs an orientation from -180 to 180 degrees</translation>
    </message>
    <message>
        <source>%1 vuole una latitudine (-90..90) e una longitudine (-180..180) in gradi decimali</source>
        <translation>%1 needs a latitude (-90..90) and a longitude (-180..180) in decimal degrees</translation>
    </message>
    <message>
        <source>le opzioni della stima non valgono con %1</source>
        <translation>the estimate&apos;s options do not apply to %1</translation>
    </message>
    <message>
        <source>--country non vale con --list-turbines</source>
        <translation>--country does not apply to --list-turbines</translation>
    </message>
    <message>
        <source>--country non vale con --point</source>
        <translation>--country does not apply to --point</translation>
    </message>
    <message>
        <source>Nessuna stazione climatica entro 300 km</source>
        <translation>No climate station within 300 km</translation>
    </message>
    <message>
        <source>turbina sconosciuta: %1</source>
        <translation>unknown turbine: %1</translation>
    </message>
    <message>
        <source>Provare con --list-turbines.</source>
        <translation>Try --list-turbines.</translation>
    </message>
    <message>
        <source>--pdf e --csv valgono solo con una stima</source>
        <translation>--pdf and --csv only go with an estimate</translation>
    </message>
    <message>
        <source>--pdf richiede un&apos;applicazione grafica (QGuiApplication)</source>
        <translation>--pdf needs a graphical application (QGuiApplication)</translation>
    </message>
    <message>
        <source>--pv-kwp vuole un numero di kWp sopra 0 e fino a %1</source>
        <translation>--pv-kwp needs a number of kWp above 0 and up to %1</translation>
    </message>
    <message>
        <source>--pdf e --csv vogliono due file diversi</source>
        <translation>--pdf and --csv need two different files</translation>
    </message>
    <message>
        <source>Dati climatici delle stazioni non disponibili (climate_stations.bin)</source>
        <translation>Station climate data not available (climate_stations.bin)</translation>
    </message>
    <message>
        <source>Nessuna turbina disponibile (sam_wind_turbines.csv)</source>
        <translation>No turbine available (sam_wind_turbines.csv)</translation>
    </message>
    <message>
        <source>standard output non scritto: %1</source>
        <translation>standard output not written: %1</translation>
    </message>
    <message>
        <source>--weibull-k vuole una forma di Weibull da 1.2 a 3.0</source>
        <translation>--weibull-k needs a Weibull shape from 1.2 to 3.0</translation>
    </message>
    <message>
        <source>Il punto non è sulla terraferma</source>
        <translation>The point is not on land</translation>
    </message>
    <message>
        <source>la riga ha %1 campi, l&apos;intestazione %2</source>
        <translation>the row has %1 fields, the header %2</translation>
    </message>
    <message>
        <source>una riga indica place oppure lat e lon</source>
        <translation>a row gives place or lat and lon</translation>
    </message>
    <message>
        <source>indicare una sola tra --list, --list-turbines, --place, --search, --find, --at, --point e --batch</source>
        <translation>give only one of --list, --list-turbines, --place, --search, --find, --at, --point and --batch</translation>
    </message>
    <message>
        <source>--batch-format vale json o csv</source>
        <translation>--batch-format is json or csv</translation>
    </message>
    <message>
        <source>indicare una tra --list, --list-turbines, --place, --search, --find, --at, --point e --batch</source>
        <translation>give one of --list, --list-turbines, --place, --search, --find, --at, --point and --batch</translation>
    </message>
    <message>
        <source>--country con --find vuole un codice ISO di due lettere (IT, FR, ...)</source>
        <translation>--country with --find wants a two-letter ISO code (IT, FR, ...)</translation>
    </message>
    <message>
        <source>--batch-format vale solo con --batch</source>
        <translation>--batch-format only goes with --batch</translation>
    </message>
    <message>
        <source>--online, --pdf e --csv non valgono con --batch</source>
        <translation>--online, --pdf and --csv do not go with --batch</translation>
    </message>
    <message>
        <source>--country vale solo con --list, --place, --find e --batch</source>
        <translation>--country only goes with --list, --place, --find and --batch</translation>
    </message>
    <message>
        <source>--pick vale solo con --search e --find</source>
        <translation>--pick only goes with --search and --find</translation>
    </message>
    <message>
        <source>Nessuna località trovata per: %1</source>
        <translation>No place found for: %1</translation>
    </message>
    <message>
        <source>Più località si chiamano %1:</source>
        <translation>Several places are called %1:</translation>
    </message>
    <message>
        <source>file non leggibile: %1</source>
        <translation>file cannot be read: %1</translation>
    </message>
    <message>
        <source>intestazione non valida in %1: servono colonne tra %2</source>
        <translation>invalid header in %1: the columns must be among %2</translation>
    </message>
    <message>
        <source>%1 righe stimate</source>
        <translation>%1 rows estimated</translation>
    </message>
    <message>
        <source>--price vuole un prezzo da 0 a 5 €/kWh</source>
        <translation>--price needs a price from 0 to 5 €/kWh</translation>
    </message>
    <message>
        <source>--self-use vuole una quota da 0 a 100 %</source>
        <translation>--self-use needs a share from 0 to 100 %</translation>
    </message>
    <message>
        <source>--cost-wind vuole un costo da 0 a 100000 €/kW</source>
        <translation>--cost-wind needs a cost from 0 to 100000 €/kW</translation>
    </message>
    <message>
        <source>--cost-pv vuole un costo da 0 a 100000 €/kWp</source>
        <translation>--cost-pv needs a cost from 0 to 100000 €/kWp</translation>
    </message>
    <message>
        <source>--deduction-wind vuole una quota da 0 a 100 %</source>
        <translation>--deduction-wind needs a share from 0 to 100 %</translation>
    </message>
    <message>
        <source>--deduction-pv vuole una quota da 0 a 100 %</source>
        <translation>--deduction-pv needs a share from 0 to 100 %</translation>
    </message>
    <message>
        <source>--discount vuole un tasso da 0 a 50 %</source>
        <translation>--discount needs a rate from 0 to 50 %</translation>
    </message>
    <message>
        <source>Uso: ventoria-estimate MODO [OPZIONI]

Stima la produzione annua di piccole turbine eoliche e di un impianto fotovoltaico
con gli stessi calcoli della finestra, senza finestra, e accanto la stima fisica
(curva di potenza reale, clima della stazione più vicina, irraggiamento).

Modi:
  --list [--country NAZIONE]       elenca le località di una nazione, una per riga
  --list-turbines                  elenca le turbine: nome, kW nominali, rotore in m,
                                   kW a 11 m/s, kWh/anno a 5 m/s di media (Rayleigh)
  --place ETICHETTA [--country NAZIONE] [--online]
                                   stima per una località della tabella offline
                                   (un nome di comune unico basta: &quot;Roma&quot;)
  --search TESTO [--pick N]        cerca online e stima per il risultato N (da 1)
  --find TESTO [--country CC] [--pick N]
                                   cerca nel gazetteer offline (GeoNames): i risultati
                                   in JSON, o la stima del risultato N come un punto
  --at LAT LON                     come un tocco sul globo nel punto indicato
  --point LAT LON                  stima offline in un punto, senza rete
  --batch FILE|- [--batch-format json|csv]
                                   una stima per riga di un CSV con l&apos;intestazione
                                   place,lat,lon,kw,quantity,hub,site,turbine,pv_kwp,
                                   tilt,azimuth (celle vuote: i valori predefiniti);
                                   una riga JSON per riga, con &quot;row&quot;

Opzioni:
  --country NAZIONE   &quot;Italia&quot; (predefinita), &quot;San Marino&quot;, &quot;Città del Vaticano&quot;
  --kw 1|2|3          potenza della turbina in kW (predefinita 2)
  --quantity Q        numero di turbine (predefinito &quot;1&quot;)
  --online            scarica i dati climatici se la località è online
  --turbine NOME      turbina della stima fisica (predefinita: quella per --kw)
  --hub M             altezza del mozzo, da 3 a 60 m (predefinita 15)
  --site TIPO         open, rural (predefinito), suburban o urban
  --weibull-k K       forma della distribuzione del vento, da 1.2 a 3.0 (predefinita 2)
  --pv-kwp P          kWp del fotovoltaico, fino a 100 (predefiniti: il valore di
                      --kw)
  --tilt GRADI        inclinazione dei moduli, da 0 a 90 (predefinita: l&apos;ottimale)
  --azimuth GRADI     orientamento, da -180 a 180, 0 sud, -90 est, 90 ovest
                      (predefinito: verso l&apos;equatore)
  --price EUR         prezzo dell&apos;energia acquistata, €/kWh (predefinito 0,30)
  --self-use PCT      quota autoconsumata, % (predefinita 30)
  --cost-wind EUR     costo installato dell&apos;eolico, €/kW (predefinito 6000)
  --cost-pv EUR       costo installato del fotovoltaico, €/kWp (predefinito 1800)
  --deduction-wind PCT, --deduction-pv PCT
                      detrazione fiscale in 10 rate annuali, % (predefinite 0 e 50)
  --discount PCT      tasso di sconto reale, % (predefinito 3)
  --compare           aggiunge &quot;comparison&quot;: ogni turbina della libreria nel posto
  --pdf FILE          scrive anche il rapporto in PDF (A4) in FILE
  --csv FILE          scrive anche i dati mensili in CSV (UTF-8, &quot;;&quot;) in FILE
  --resources DIR     legge i file di dati da DIR invece di quelli incorporati
  --lang it|en        lingua dei messaggi e di questo testo (predefinita: quella del
                      sistema); i testi del JSON restano in italiano
  --help              mostra questo testo

La stima è un oggetto JSON sullo standard output; messaggi ed errori vanno sullo
standard error.
Codici di uscita: 0 riuscita, 2 uso errato (con --batch: file o intestazione
illeggibile), 3 località non valida o ambigua, 4 quantità non valida,
5 nessun risultato della ricerca (online o --find),
6 nessuna stazione climatica entro 300 km o punto non sulla terraferma
(--point, --find --pick, --at),
7 file di --pdf o --csv non scritto (nessun file lasciato a metà),
8 standard output non scritto (disco pieno, chiuso, lettore uscito),
9 file di dati della stima fisica illeggibile o vuoto (--point).
</source>
        <translation>Usage: ventoria-estimate MODE [OPTIONS]

Estimates the yearly production of small wind turbines and of a photovoltaic plant
with the same calculations as the window, without a window, and beside them the physical
estimate (a real power curve, the nearest station&apos;s climate, irradiation).

Modes:
  --list [--country COUNTRY]       lists the places of a country, one per line
  --list-turbines                  lists the turbines: name, rated kW, rotor in m,
                                   kW at 11 m/s, kWh/year at a 5 m/s mean (Rayleigh)
  --place LABEL [--country COUNTRY] [--online]
                                   estimate for a place of the offline table
                                   (a unique municipality name will do: &quot;Roma&quot;)
  --search TEXT [--pick N]         searches online and estimates for result N (from 1)
  --find TEXT [--country CC] [--pick N]
                                   searches the offline gazetteer (GeoNames): the hits
                                   as JSON, or the estimate of hit N as a point
  --at LAT LON                     as a tap on the globe at the given point
  --point LAT LON                  offline estimate at a point, without network
  --batch FILE|- [--batch-format json|csv]
                                   one estimate per row of a CSV with the header
                                   place,lat,lon,kw,quantity,hub,site,turbine,pv_kwp,
                                   tilt,azimuth (empty cells: the defaults);
                                   one JSON line per row, with &quot;row&quot;

Options:
  --country COUNTRY   &quot;Italia&quot; (default), &quot;San Marino&quot;, &quot;Città del Vaticano&quot;
  --kw 1|2|3          turbine power in kW (default 2)
  --quantity Q        number of turbines (default &quot;1&quot;)
  --online            downloads the climate data if the place is online
  --turbine NAME      turbine of the physical estimate (default: the one for --kw)
  --hub M             hub height, from 3 to 60 m (default 15)
  --site TYPE         open, rural (default), suburban or urban
  --weibull-k K       shape of the wind&apos;s distribution, from 1.2 to 3.0 (default 2)
  --pv-kwp P          kWp of the photovoltaic plant, up to 100 (default: the value of
                      --kw)
  --tilt DEGREES      tilt of the modules, from 0 to 90 (default: the optimum)
  --azimuth DEGREES   orientation, from -180 to 180, 0 south, -90 east, 90 west
                      (default: facing the equator)
  --price EUR         price of the energy bought, €/kWh (default 0.30)
  --self-use PCT      self-used share, % (default 30)
  --cost-wind EUR     installed cost of the wind turbines, €/kW (default 6000)
  --cost-pv EUR       installed cost of the photovoltaic plant, €/kWp (default 1800)
  --deduction-wind PCT, --deduction-pv PCT
                      tax deduction in 10 yearly instalments, % (defaults 0 and 50)
  --discount PCT      real discount rate, % (default 3)
  --compare           adds &quot;comparison&quot;: every turbine of the library at the place
  --pdf FILE          also writes the report as a PDF (A4) to FILE
  --csv FILE          also writes the monthly data as CSV (UTF-8, &quot;;&quot;) to FILE
  --resources DIR     reads the data files from DIR instead of the embedded ones
  --lang it|en        language of the messages and of this text (default: the
                      system&apos;s); the texts of the JSON stay in Italian
  --help              shows this text

The estimate is a JSON object on standard output; messages and errors go to
standard error.
Exit codes: 0 success, 2 usage error (with --batch: a file or header that cannot
be read), 3 invalid or ambiguous place, 4 invalid quantity,
5 no search results (online or --find),
6 no climate station within 300 km or point not on land
(--point, --find --pick, --at),
7 file of --pdf or --csv not written (no half-written file left),
8 standard output not written (full disk, closed, reader gone),
9 data file of the physical estimate unreadable or empty (--point).
</translation>
    </message>
</context>
</TS>
