<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Error</name>
    <message>
        <source>Error:can&apos;t open option file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation>Erreur : impossible d&apos;ouvrir le fichier d&apos;options « %1 »
</translation>
    </message>
    <message>
        <source>Error: option file &quot;%1&quot; names itself, directly or through other option files
</source>
        <comment>%1 is a file name</comment>
        <translation>Erreur : le fichier d&apos;options « %1 » se cite lui-même, directement ou par d&apos;autres fichiers d&apos;options
</translation>
    </message>
    <message>
        <source>Error: missing argument for last option
</source>
        <translation>Erreur : argument manquant pour la dernière option
</translation>
    </message>
    <message>
        <source>:Error option too long.
</source>
        <translation>:Erreur option trop longue.
</translation>
    </message>
    <message>
        <source>tracomp:Error: can&apos;t read file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : impossible de lire le fichier « %1 »
</translation>
    </message>
    <message>
        <source>tracomp:Error: file &quot;%1&quot; has error(s).
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : le fichier « %1 » contient des erreurs.
</translation>
    </message>
    <message>
        <source>unknown file type &quot;%1&quot;
</source>
        <comment>%1 is the file name</comment>
        <translation>type de fichier inconnu « %1 »
</translation>
    </message>
    <message>
        <source>Error: TCF file name already defined
</source>
        <translation>Erreur : nom de fichier TCF déjà défini
</translation>
    </message>
    <message>
        <source>Error: TDF file name already defined
</source>
        <translation>Erreur : nom de fichier TDF déjà défini
</translation>
    </message>
    <message>
        <source>unknown file type &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation>type de fichier inconnu « %1 »
</translation>
    </message>
    <message>
        <source>Error: TCF file must be defined.
</source>
        <translation>Erreur : le fichier TCF doit être défini.
</translation>
    </message>
    <message>
        <source>Error: TSF file(s) must be defined.
</source>
        <translation>Erreur : le ou les fichiers TSF doivent être définis.
</translation>
    </message>
    <message>
        <source>Error: TDF file must be defined.
</source>
        <translation>Erreur : le fichier TDF doit être défini.
</translation>
    </message>
    <message>
        <source>unknown opcode in TSF file</source>
        <translation>code d&apos;opération inconnu dans un fichier TSF</translation>
    </message>
    <message>
        <source>unknown opcode or unexpected opcode</source>
        <translation>code d&apos;opération inconnu ou inattendu</translation>
    </message>
    <message>
        <source>error limit reached, continue to parsing silently.
</source>
        <translation>limite d&apos;erreurs atteinte, l&apos;analyse continue en silence.
</translation>
    </message>
    <message>
        <source>number overflow</source>
        <translation>dépassement de capacité du nombre</translation>
    </message>
    <message>
        <source>bad number</source>
        <translation>nombre incorrect</translation>
    </message>
    <message>
        <source>hexadecimal number must be terminated by &apos;h&apos;</source>
        <translation>un nombre hexadécimal doit se terminer par &apos;h&apos;</translation>
    </message>
    <message>
        <source>32 bits number overflow</source>
        <translation>dépassement de capacité sur 32 bits</translation>
    </message>
    <message>
        <source>configuration name must be a string</source>
        <translation>le nom de configuration doit être une chaîne</translation>
    </message>
    <message>
        <source>undefined configuration name</source>
        <translation>nom de configuration non défini</translation>
    </message>
    <message>
        <source>configuration mistmatch the current, skipping this definition block</source>
        <translation>la configuration diffère de la configuration courante, ce bloc de définitions est ignoré</translation>
    </message>
    <message>
        <source>definition block has no id</source>
        <translation>le bloc de définitions n&apos;a pas d&apos;identification</translation>
    </message>
    <message>
        <source>id statement already defined</source>
        <translation>instruction d&apos;identification déjà définie</translation>
    </message>
    <message>
        <source>undefined configuration id</source>
        <translation>identification de configuration non définie</translation>
    </message>
    <message>
        <source>wrong block identification</source>
        <translation>identification de bloc incorrecte</translation>
    </message>
    <message>
        <source>too many id defined</source>
        <translation>trop de numéros d&apos;identification</translation>
    </message>
    <message>
        <source>source already defined</source>
        <translation>source déjà définie</translation>
    </message>
    <message>
        <source>file name must be a string</source>
        <translation>le nom de fichier doit être une chaîne</translation>
    </message>
    <message>
        <source>wrong date format</source>
        <translation>format de date incorrect</translation>
    </message>
    <message>
        <source>source type must be a string</source>
        <translation>le type de source doit être une chaîne</translation>
    </message>
    <message>
        <source>unknown source type</source>
        <translation>type de source inconnu</translation>
    </message>
    <message>
        <source>type parameter must be a string</source>
        <translation>le paramètre de type doit être une chaîne</translation>
    </message>
    <message>
        <source>undefined instance type</source>
        <translation>type d&apos;instance non défini</translation>
    </message>
    <message>
        <source>wrong identification</source>
        <translation>identification incorrecte</translation>
    </message>
    <message>
        <source>id already defined</source>
        <translation>numéro déjà défini</translation>
    </message>
    <message>
        <source>name parameter must be a string</source>
        <translation>le paramètre de nom doit être une chaîne</translation>
    </message>
    <message>
        <source>can&apos;t read MS number</source>
        <translation>impossible de lire le numéro MS</translation>
    </message>
    <message>
        <source>can&apos;t read TX number</source>
        <translation>impossible de lire le numéro TX</translation>
    </message>
    <message>
        <source>second parameter must be a string</source>
        <translation>le second paramètre doit être une chaîne</translation>
    </message>
    <message>
        <source>super-instance id must be a number</source>
        <translation>le numéro de super-instance doit être un nombre</translation>
    </message>
    <message>
        <source>referenced super instance not found</source>
        <translation>super-instance référencée introuvable</translation>
    </message>
    <message>
        <source>no current definition block defined (or definition block without tcf link)</source>
        <translation>aucun bloc de définitions courant (ou bloc de définitions sans lien tcf)</translation>
    </message>
    <message>
        <source>can&apos;t retrieve style</source>
        <translation>style introuvable</translation>
    </message>
    <message>
        <source>link id must be a number</source>
        <translation>le numéro de lien doit être un nombre</translation>
    </message>
    <message>
        <source>definition block not found (SF)</source>
        <translation>bloc de définitions introuvable (SF)</translation>
    </message>
    <message>
        <source>definition block not found (CS)</source>
        <translation>bloc de définitions introuvable (CS)</translation>
    </message>
    <message>
        <source>tracomp:Error: TSF file(s) contains no TSF block.
</source>
        <translation>tracomp:Erreur : le ou les fichiers TSF ne contiennent aucun bloc TSF.
</translation>
    </message>
    <message>
        <source>tracomp:Error: configuration mismatch between TSF block.
 current configuration : &quot;%1&quot;.
 found configuration   : &quot;%2&quot;
</source>
        <comment>%1 is the current configuration name, %2 the other one</comment>
        <translation>tracomp:Erreur : configurations différentes entre blocs TSF.
 configuration courante : « %1 ».
 configuration trouvée  : « %2 »
</translation>
    </message>
    <message>
        <source>tracomp:Error: no configurations match tsf block in files.
</source>
        <translation>tracomp:Erreur : aucune configuration ne correspond aux blocs tsf des fichiers.
</translation>
    </message>
    <message>
        <source>tracomp:Error:can&apos;t open file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : impossible d&apos;ouvrir le fichier « %1 »
</translation>
    </message>
    <message>
        <source>tracomp:Error(s) detected, aborting.
</source>
        <translation>tracomp:Erreur(s) détectée(s), abandon.
</translation>
    </message>
    <message>
        <source>neither string nor number for action.</source>
        <translation>ni chaîne ni nombre pour l&apos;action.</translation>
    </message>
    <message>
        <source>neither string nor number for synchronisation.</source>
        <translation>ni chaîne ni nombre pour la synchronisation.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve text, no definition block set.</source>
        <translation>texte introuvable, aucun bloc de définitions choisi.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve text id for action in definition block.</source>
        <translation>numéro de texte de l&apos;action introuvable dans le bloc de définitions.</translation>
    </message>
    <message>
        <source>can&apos;t retrive text id for action in definition block.</source>
        <translation>numéro de texte de l&apos;action introuvable dans le bloc de définitions.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve text id for synchronisation in definition block.</source>
        <translation>numéro de texte de la synchronisation introuvable dans le bloc de définitions.</translation>
    </message>
    <message>
        <source>Unknown text codec &apos;%1&apos;</source>
        <comment>%1 is the text codec name read from traces</comment>
        <translation>Codage de texte inconnu &apos;%1&apos;</translation>
    </message>
    <message>
        <source>can&apos;t retrieve static text.</source>
        <translation>texte statique introuvable.</translation>
    </message>
    <message>
        <source>no definition block set.</source>
        <translation>aucun bloc de définitions choisi.</translation>
    </message>
    <message>
        <source>definition block without tcf</source>
        <translation>bloc de définitions sans tcf</translation>
    </message>
    <message>
        <source>glyph id must be a number.</source>
        <translation>le numéro de glyphe doit être un nombre.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve glyph model</source>
        <translation>modèle de glyphe introuvable</translation>
    </message>
    <message>
        <source>can&apos;t find instance for action.</source>
        <translation>instance de l&apos;action introuvable.</translation>
    </message>
    <message>
        <source>SA whitout instance: no synchronisation created.</source>
        <translation>SA sans instance : aucune synchronisation créée.</translation>
    </message>
    <message>
        <source>instance %1 already included into synchronisation.</source>
        <comment>%1 is a number</comment>
        <translation>instance %1 déjà incluse dans la synchronisation.</translation>
    </message>
    <message>
        <source>instance %1 is destroyed at synchronisation time.</source>
        <comment>%1 is a number</comment>
        <translation>l&apos;instance %1 est détruite au moment de la synchronisation.</translation>
    </message>
    <message>
        <source>tracomp:Error: can&apos;t open file &quot;%1&quot; for writing.
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : impossible d&apos;ouvrir le fichier « %1 » en écriture.
</translation>
    </message>
    <message>
        <source>tracomp:Error: can&apos;t write file &quot;%1&quot;: %2
</source>
        <comment>%1 is a file name, %2 the reason given by the system</comment>
        <translation>tracomp:Erreur : impossible d&apos;écrire le fichier « %1 » : %2
</translation>
    </message>
    <message>
        <source>missing iteration into loop start statement.</source>
        <translation>nombre d&apos;itérations manquant dans le début de boucle.</translation>
    </message>
    <message>
        <source>loop statements nested deeper than %1 levels</source>
        <comment>%1 is a number</comment>
        <translation>instructions de boucle imbriquées sur plus de %1 niveaux</translation>
    </message>
    <message>
        <source>can&apos;t found loop start for this end loop.</source>
        <translation>aucun début de boucle pour cette fin de boucle.</translation>
    </message>
    <message>
        <source>no current definition block defined</source>
        <translation>aucun bloc de définitions courant</translation>
    </message>
    <message>
        <source>no tcf defined in current definition</source>
        <translation>aucun tcf dans la définition courante</translation>
    </message>
    <message>
        <source>wrong Thread id format</source>
        <translation>format de numéro de thread incorrect</translation>
    </message>
    <message>
        <source>wrong Thread state id format</source>
        <translation>format de numéro d&apos;état de thread incorrect</translation>
    </message>
    <message>
        <source>wrong Thread priority format</source>
        <translation>format de priorité de thread incorrect</translation>
    </message>
    <message>
        <source>can&apos;t retrieve thread model</source>
        <translation>modèle de thread introuvable</translation>
    </message>
    <message>
        <source>can&apos;t read time.</source>
        <translation>impossible de lire le temps.</translation>
    </message>
    <message>
        <source>can&apos;t read time step.</source>
        <translation>impossible de lire le pas de temps.</translation>
    </message>
    <message>
        <source>Can&apos;t read time unit.</source>
        <translation>Impossible de lire l&apos;unité de temps.</translation>
    </message>
    <message>
        <source>can&apos;t read heap size.</source>
        <translation>impossible de lire la taille du tas.</translation>
    </message>
    <message>
        <source>ET opcode already seen in traces</source>
        <translation>code ET déjà rencontré dans les traces</translation>
    </message>
    <message>
        <source>GA opcode cannot be used: not in external trigger mode (ET)</source>
        <translation>le code GA ne peut être utilisé : pas en mode déclenchement externe (ET)</translation>
    </message>
    <message>
        <source>GA opcode already seen in traces</source>
        <translation>code GA déjà rencontré dans les traces</translation>
    </message>
    <message>
        <source>GS opcode cannot be used: not in external trigger mode (ET)</source>
        <translation>le code GS ne peut être utilisé : pas en mode déclenchement externe (ET)</translation>
    </message>
    <message>
        <source>GS opcode already seen in traces</source>
        <translation>code GS déjà rencontré dans les traces</translation>
    </message>
    <message>
        <source>GS opcode cannot be used prior GA one</source>
        <translation>le code GS ne peut précéder le code GA</translation>
    </message>
    <message>
        <source>can&apos;t retrieve dynamic instance (CI)</source>
        <translation>instance dynamique introuvable (CI)</translation>
    </message>
    <message>
        <source>can&apos;t retrieve static instance.</source>
        <translation>instance statique introuvable.</translation>
    </message>
    <message>
        <source>can&apos;t read message call identifier.</source>
        <translation>impossible de lire l&apos;identifiant de l&apos;appel de message.</translation>
    </message>
    <message>
        <source>can&apos;t read static id of message call.</source>
        <translation>impossible de lire le numéro statique de l&apos;appel de message.</translation>
    </message>
    <message>
        <source>message call with out definition block.</source>
        <translation>appel de message sans bloc de définitions.</translation>
    </message>
    <message>
        <source>message call id (%1) doesn&apos;t match any one in current definition block.</source>
        <comment>%1 is a number</comment>
        <translation>le numéro d&apos;appel de message (%1) ne correspond à aucun du bloc de définitions courant.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve instance.</source>
        <translation>instance introuvable.</translation>
    </message>
    <message>
        <source>no definition block while reading message</source>
        <translation>aucun bloc de définitions à la lecture du message</translation>
    </message>
    <message>
        <source>can&apos;t read static id of message
</source>
        <translation>impossible de lire le numéro statique du message
</translation>
    </message>
    <message>
        <source>can&apos;t read instance id of message target
</source>
        <translation>impossible de lire le numéro d&apos;instance de la cible du message
</translation>
    </message>
    <message>
        <source>can&apos;t read message name</source>
        <translation>impossible de lire le nom du message</translation>
    </message>
    <message>
        <source>message completion on a complete message.</source>
        <translation>complément d&apos;un message déjà complet.</translation>
    </message>
    <message>
        <source>message completion without model.</source>
        <translation>complément de message sans modèle.</translation>
    </message>
    <message>
        <source>message completion model doesn&apos;t match call model.</source>
        <translation>le modèle du complément ne correspond pas à celui de l&apos;appel.</translation>
    </message>
    <message>
        <source>message completion without message call</source>
        <translation>complément de message sans appel de message</translation>
    </message>
    <message>
        <source>message %1 doesn&apos;t match any model in definition block.</source>
        <comment>%1 is a number</comment>
        <translation>le message %1 ne correspond à aucun modèle du bloc de définitions.</translation>
    </message>
    <message>
        <source>can&apos;t found corresponding message for return.</source>
        <translation>aucun message correspondant au retour.</translation>
    </message>
    <message>
        <source>can&apos;t read instance id.</source>
        <translation>impossible de lire le numéro d&apos;instance.</translation>
    </message>
    <message>
        <source>can&apos;t retrieve dynamic instance.</source>
        <translation>instance dynamique introuvable.</translation>
    </message>
    <message>
        <source>tdfview:Error: the trace has %1 events; --from %2 is past its end.
</source>
        <comment>%1 is the number of events of the trace, %2 the event asked for</comment>
        <translation>tdfview:Erreur : la trace compte %1 événements ; --from %2 est au-delà de sa fin.
</translation>
    </message>
    <message>
        <source>tdfview:Error: %1 events are too many for one picture (at most %2 events, %3 pixels wide or high).
Draw a part of the trace with --from N --count M.
</source>
        <comment>%1 is the number of events asked for, %2 and %3 the limits</comment>
        <translation>tdfview:Erreur : %1 événements, c&apos;est trop pour une seule image (au plus %2 événements, %3 pixels de large ou de haut).
Dessinez une partie de la trace avec --from N --count M.
</translation>
    </message>
    <message>
        <source>Error: unknown diagram format &quot;%1&quot; (svg, plantuml or mermaid)
</source>
        <comment>%1 is the word given after -f</comment>
        <translation>Erreur : format de diagramme inconnu « %1 » (svg, plantuml ou mermaid)
</translation>
    </message>
    <message>
        <source>Error: --count needs at least one event
</source>
        <translation>Erreur : --count attend au moins un événement
</translation>
    </message>
    <message>
        <source>Error: %1 needs a whole number of events, not &quot;%2&quot;
</source>
        <comment>%1 is an option (--from or --count), %2 the word given</comment>
        <translation>Erreur : %1 attend un nombre entier d&apos;événements, pas « %2 »
</translation>
    </message>
    <message>
        <source>Error: diagram file must be defined (-o).
</source>
        <translation>Erreur : le fichier du diagramme doit être défini (-o).
</translation>
    </message>
    <message>
        <source>tracomp:%1: %2
</source>
        <comment>%1 is a file name, %2 the reason given by the system</comment>
        <translation>tracomp:%1 : %2
</translation>
    </message>
    <message>
        <source>tracomp:Error: file &quot;%1&quot; changed while it was read.
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : le fichier « %1 » a changé pendant sa lecture.
</translation>
    </message>
    <message>
        <source>Error: option files nest more than %1 deep
</source>
        <comment>%1 is a number</comment>
        <translation>Erreur : les fichiers d&apos;options s&apos;emboîtent sur plus de %1 niveaux
</translation>
    </message>
    <message>
        <source>Error: can&apos;t read option file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation>Erreur : impossible de lire le fichier d&apos;options « %1 »
</translation>
    </message>
    <message>
        <source>Error: option file &quot;%1&quot; is larger than 1 MiB
</source>
        <comment>%1 is a file name</comment>
        <translation>Erreur : le fichier d&apos;options « %1 » dépasse 1 Mio
</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <comment>%1 is a file name, %2 the reason given by the system</comment>
        <translation>%1 : %2
</translation>
    </message>
    <message>
        <source>tracomp:%1: the file is only ever replaced by a complete new one, which its folder cannot take; it was left as it was (-o /dev/stdout &gt; %1 writes it in place)
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:%1 : le fichier n&apos;est remplacé que par un nouveau fichier complet, que son dossier ne peut pas recevoir ; il est resté tel quel (-o /dev/stdout &gt; %1 l&apos;écrit sur place)
</translation>
    </message>
    <message>
        <source>tracomp:Error: the output file &quot;%1&quot; is the input file &quot;%2&quot;; nothing was written.
</source>
        <comment>%1 is the output file name, %2 the input file name</comment>
        <translation>tracomp:Erreur : le fichier de sortie « %1 » est le fichier d&apos;entrée « %2 » ; rien n&apos;a été écrit.
</translation>
    </message>
    <message>
        <source>tracomp:Error: out of memory while writing &quot;%1&quot;.
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : mémoire épuisée pendant l&apos;écriture de « %1 ».
</translation>
    </message>
    <message>
        <source>tracomp:Error: out of memory while reading &quot;%1&quot;.
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:Erreur : mémoire épuisée pendant la lecture de « %1 ».
</translation>
    </message>
    <message>
        <source>tracomp:Error: out of memory.
</source>
        <translation>tracomp:Erreur : mémoire épuisée.
</translation>
    </message>
    <message>
        <source>tracomp:Error: out of memory while searching for loops.
</source>
        <translation>tracomp:Erreur : mémoire épuisée pendant la recherche des boucles.
</translation>
    </message>
    <message>
        <source>tdfview:Error: out of memory.
</source>
        <translation>tdfview:Erreur : mémoire épuisée.
</translation>
    </message>
    <message>
        <source>the returns of a loop of %1 iterations, plain and naming their model, are too many to follow</source>
        <comment>%1 is a number</comment>
        <translation>les retours d&apos;une boucle de %1 itérations, simples et nommant leur modèle, sont trop nombreux pour être suivis</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;
Try &quot;%2 -h&quot; for the list of options.
</source>
        <comment>%1 is the word given, %2 the program name</comment>
        <translation>option inconnue « %1 »
Essayez « %2 -h » pour la liste des options.
</translation>
    </message>
    <message>
        <source>Error: -l needs a whole number from 0 to %1, not &quot;%2&quot;
</source>
        <comment>%1 is the largest loop pattern length, %2 the word given</comment>
        <translation>Erreur : -l attend un nombre entier de 0 à %1, et non « %2 »
</translation>
    </message>
    <message>
        <source>tracomp:Error: the statistics file &quot;%1&quot; is the output file &quot;%2&quot;; nothing was written.
</source>
        <comment>%1 and %2 are file names</comment>
        <translation>tracomp:Erreur : le fichier de statistiques « %1 » est le fichier de sortie « %2 » ; rien n&apos;a été écrit.
</translation>
    </message>
    <message>
        <source>Error: %1 needs a number of threads from 1 to %2, not &quot;%3&quot;
</source>
        <comment>%1 is the option given (-j or --threads), %2 the largest number of threads, %3 the word given</comment>
        <translation>Erreur : %1 attend un nombre de threads de 1 à %2, et non « %3 »
</translation>
    </message>
    <message>
        <source>unexpected end of compressed data</source>
        <translation>fin inattendue des données compressées</translation>
    </message>
    <message>
        <source>not enough memory for the xz data</source>
        <translation>mémoire insuffisante pour les données xz</translation>
    </message>
    <message>
        <source>not in the xz format</source>
        <translation>pas au format xz</translation>
    </message>
    <message>
        <source>xz options not supported</source>
        <translation>options xz non prises en charge</translation>
    </message>
    <message>
        <source>corrupt xz data</source>
        <translation>données xz corrompues</translation>
    </message>
    <message>
        <source>xz coding failed (code %1)</source>
        <comment>%1 is a number</comment>
        <translation>échec du codage xz (code %1)</translation>
    </message>
</context>
<context>
    <name>Internal Error</name>
    <message>
        <source>Internal Error: unhandled &apos;opt_is&apos; case (%1)
</source>
        <comment>%1 is a number</comment>
        <translation>Erreur interne : cas &apos;opt_is&apos; non traité (%1)
</translation>
    </message>
    <message>
        <source>internal error: sf_id overflow</source>
        <translation>erreur interne : dépassement de sf_id</translation>
    </message>
</context>
<context>
    <name>Load TCF</name>
    <message>
        <source>unknown identifier into %1 list</source>
        <comment>%1 is a list name</comment>
        <translation>identificateur inconnu dans la liste %1</translation>
    </message>
    <message>
        <source>unhandled resource type (%1) into %2 list</source>
        <comment>%1 is a number, %2 a string</comment>
        <translation>type de ressource non géré (%1) dans la liste %2</translation>
    </message>
    <message>
        <source>end of file</source>
        <translation>la fin du fichier</translation>
    </message>
    <message>
        <source>end of line</source>
        <translation>la fin de la ligne</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>de l&apos;UTF-8 invalide</translation>
    </message>
    <message>
        <source>character U+%1</source>
        <comment>%1 is a hexadecimal character code</comment>
        <translation>le caractère U+%1</translation>
    </message>
    <message>
        <source>expected %1 but found %2</source>
        <comment>%1 is what the syntax allows at this place, %2 what the file holds there</comment>
        <translation>%1 attendu, mais %2 trouvé</translation>
    </message>
    <message>
        <source>a hexadecimal digit</source>
        <translation>un chiffre hexadécimal</translation>
    </message>
    <message>
        <source>integer %1 is outside the 32-bit range</source>
        <comment>%1 is the integer as written in the file</comment>
        <translation>l&apos;entier %1 sort de l&apos;intervalle des 32 bits</translation>
    </message>
    <message>
        <source>a name</source>
        <translation>un nom</translation>
    </message>
    <message>
        <source>a string</source>
        <translation>une chaîne</translation>
    </message>
    <message>
        <source>nesting deeper than %1 levels</source>
        <comment>%1 is a number</comment>
        <translation>imbrication de plus de %1 niveaux</translation>
    </message>
    <message>
        <source>&apos;=&apos; or &apos;{&apos;</source>
        <translation>&apos;=&apos; ou &apos;{&apos;</translation>
    </message>
    <message>
        <source>a value</source>
        <translation>une valeur</translation>
    </message>
    <message>
        <source>a name or &apos;}&apos;</source>
        <translation>un nom ou &apos;}&apos;</translation>
    </message>
    <message>
        <source>a value or &apos;)&apos;</source>
        <translation>une valeur ou &apos;)&apos;</translation>
    </message>
    <message>
        <source>&apos;,&apos; or &apos;)&apos;</source>
        <translation>&apos;,&apos; ou &apos;)&apos;</translation>
    </message>
    <message>
        <source>an integer</source>
        <translation>un entier</translation>
    </message>
    <message>
        <source>include cycle: file &quot;%1&quot; is already being read</source>
        <comment>%1 is a file name</comment>
        <translation>inclusion circulaire : le fichier « %1 » est déjà en cours de lecture</translation>
    </message>
    <message>
        <source>can&apos;t read included file &quot;%1&quot;</source>
        <comment>%1 is a file name</comment>
        <translation>impossible de lire le fichier inclus « %1 »</translation>
    </message>
    <message>
        <source>%1 must be %2</source>
        <comment>%1 is a tag name, %2 a Resource Type</comment>
        <translation>%1 doit être %2</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; already defined.</source>
        <comment>%1 is a tag name, %2 the value</comment>
        <translation>%1 « %2 » déjà défini.</translation>
    </message>
    <message>
        <source>undefined style %1 for %2</source>
        <comment>%1 is a style number, %2 a string</comment>
        <translation>style %1 non défini pour %2</translation>
    </message>
    <message>
        <source>undefined style %1 for tcf.instance_type.style.
</source>
        <comment>%1 is a number</comment>
        <translation>style %1 non défini pour tcf.instance_type.style.
</translation>
    </message>
    <message>
        <source>tcf.thread_state.name must defined.</source>
        <translation>tcf.thread_state.name doit être défini.</translation>
    </message>
    <message>
        <source>tcf.glyph.name must defined.</source>
        <translation>tcf.glyph.name doit être défini.</translation>
    </message>
    <message>
        <source>tcf.control_flow must be FLAT or NESTED identifier.</source>
        <translation>tcf.control_flow doit être l&apos;identificateur FLAT ou NESTED.</translation>
    </message>
</context>
<context>
    <name>Load TDF</name>
    <message>
        <source>Can&apos;t open file &quot;%1&quot;</source>
        <translation>Impossible d&apos;ouvrir le fichier « %1 »</translation>
    </message>
</context>
<context>
    <name>Naming</name>
    <message>
        <source>obj%1:?</source>
        <comment>%1 is an occurence number, result is for modeless instance and it&apos;s displayed in trace viewer</comment>
        <translation>obj%1:?</translation>
    </message>
    <message>
        <source>obj%1:%2</source>
        <comment>%1 is an occurence number, %2 a class name; result is displayed in trace viewer</comment>
        <translation>obj%1:%2</translation>
    </message>
    <message>
        <source>Loop%1:%2</source>
        <comment>%1 is a loop id (ie 3.2.8), %2 the number of iteration; this string is displayed a the loop name</comment>
        <translation>Boucle%1:%2</translation>
    </message>
    <message>
        <source>World</source>
        <comment>name of the lifeline that stands for the world actor in a diagram</comment>
        <translation>Monde</translation>
    </message>
    <message>
        <source>[x%1]</source>
        <comment>%1 is the iteration count of a loop; shown beside the loop name in a diagram</comment>
        <translation>[x%1]</translation>
    </message>
    <message>
        <source>total %1, slowest #%2: %3</source>
        <comment>a loop&apos;s durations in a diagram: %1 from its first event to its last, %2 the number of its longest iteration, %3 how long that took; both with the time unit</comment>
        <translation>total %1, itération la plus lente n° %2 : %3</translation>
    </message>
</context>
<context>
    <name>Resource Type</name>
    <message>
        <source>a string</source>
        <translation>une chaîne</translation>
    </message>
    <message>
        <source>a defined string</source>
        <translation>une chaîne définie</translation>
    </message>
    <message>
        <source>a group</source>
        <translation>un groupe</translation>
    </message>
    <message>
        <source>an integer</source>
        <translation>un entier</translation>
    </message>
    <message>
        <source>a defined integer</source>
        <translation>un entier défini</translation>
    </message>
    <message>
        <source>a list</source>
        <translation>une liste</translation>
    </message>
    <message>
        <source>a rgb value</source>
        <translation>une valeur rgb</translation>
    </message>
    <message>
        <source>an identifier list</source>
        <translation>une liste d&apos;identificateurs</translation>
    </message>
    <message>
        <source>an identifier or an identifier list</source>
        <translation>un identificateur ou une liste d&apos;identificateurs</translation>
    </message>
    <message>
        <source>an identifier</source>
        <translation>un identificateur</translation>
    </message>
    <message>
        <source>a defined identifier</source>
        <translation>un identificateur défini</translation>
    </message>
    <message>
        <source>a boolean</source>
        <translation>un booléen</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source> &lt;file&gt;: tcf, tsf or tdf file depending on file extension.
</source>
        <translation> &lt;fichier&gt; : fichier tcf, tsf ou tdf selon son extension.
</translation>
    </message>
    <message>
        <source> -o file.tdf: set the generated file name (default:no output)
</source>
        <translation> -o fichier.tdf : nom du fichier produit (par défaut : aucune sortie)
</translation>
    </message>
    <message>
        <source> -l #:set maximum loop pattern length (default:100 objects)
</source>
        <translation> -l # : longueur maximale d&apos;un motif de boucle (par défaut : 100 objets)
</translation>
    </message>
    <message>
        <source> -C: compact tdf only (no loop detection).
</source>
        <translation> -C : compacter le tdf seulement (pas de détection de boucles).
</translation>
    </message>
    <message>
        <source> -v: verbose mode.
</source>
        <translation> -v : mode bavard.
</translation>
    </message>
    <message>
        <source> -vb: verbose including progress bar printing (useful for big file,
      but might be ugly in case of read errors).
</source>
        <translation> -vb : mode bavard avec barres de progression (utile pour les gros fichiers,
      mais peu lisible en cas d&apos;erreurs de lecture).
</translation>
    </message>
    <message>
        <source> -fopt &lt;file&gt;: get options from given text file.
</source>
        <translation> -fopt &lt;fichier&gt; : lire des options dans le fichier texte donné.
</translation>
    </message>
    <message>
        <source> -h: print help usage.
</source>
        <translation> -h : afficher l&apos;aide.
</translation>
    </message>
    <message>
        <source> -version: print version number.
</source>
        <translation> -version : afficher le numéro de version.
</translation>
    </message>
    <message>
        <source>Caution: loop detection loose tdf time information.
</source>
        <translation>Attention : la détection de boucles perd les informations de temps du tdf.
</translation>
    </message>
    <message>
        <source> -o diagram.svg: set the diagram file name.
</source>
        <translation> -o diagramme.svg : nom du fichier du diagramme.
</translation>
    </message>
    <message>
        <source> -f svg|plantuml|mermaid: set the diagram format (default:svg).
</source>
        <translation> -f svg|plantuml|mermaid : format du diagramme (par défaut : svg).
</translation>
    </message>
    <message>
        <source> --from N: first event to draw, counted from 0 (default:0).
</source>
        <translation> --from N : premier événement dessiné, compté depuis 0 (par défaut : 0).
</translation>
    </message>
    <message>
        <source> --count M: number of events to draw (default:up to the end of the trace).
</source>
        <translation> --count M : nombre d&apos;événements dessinés (par défaut : jusqu&apos;à la fin de la trace).
</translation>
    </message>
    <message>
        <source>Usage: tdfview [&lt;file&gt;] -o diagram.svg [-f svg|plantuml|mermaid] [--from N] [--count M] [-h] [-v] [-vb] [-fopt &lt;file&gt;] [-version] [--help] [--version]
</source>
        <comment>command line description</comment>
        <translation>Usage : tdfview [&lt;fichier&gt;] -o diagramme.svg [-f svg|plantuml|mermaid] [--from N] [--count M] [-h] [-v] [-vb] [-fopt &lt;fichier&gt;] [-version] [--help] [--version]
</translation>
    </message>
    <message>
        <source> --help: print help usage on the standard output.
</source>
        <translation> --help : afficher l&apos;aide sur la sortie standard.
</translation>
    </message>
    <message>
        <source> --version: print version number on the standard output.
</source>
        <translation> --version : afficher le numéro de version sur la sortie standard.
</translation>
    </message>
    <message>
        <source>Usage: tracomp [&lt;file&gt;] [-o file.tdf] [-h] [-C] [-l #] [-v] [-vb] [-fopt &lt;file&gt;] [-version] [-t|--time] [-j N] [--threads N] [--stats &lt;file&gt;] [--help] [--version]
</source>
        <comment>command line description</comment>
        <translation>Usage : tracomp [&lt;fichier&gt;] [-o fichier.tdf] [-h] [-C] [-l #] [-v] [-vb] [-fopt &lt;fichier&gt;] [-version] [-t|--time] [-j N] [--threads N] [--stats &lt;fichier&gt;] [--help] [--version]
</translation>
    </message>
    <message>
        <source> -j N: run on N threads at most (default:as many as make the run faster;
      the output is the same).
</source>
        <translation> -j N : travailler sur N threads au plus (défaut : autant qu&apos;il en faut pour aller
      le plus vite ; le résultat est le même).
</translation>
    </message>
    <message>
        <source> --threads N: the same as -j N.
</source>
        <translation> --threads N : comme -j N.
</translation>
    </message>
    <message>
        <source> --stats &lt;file&gt;: write a summary of the run as JSON.
</source>
        <translation> --stats &lt;fichier&gt; : écrire un résumé de l&apos;exécution en JSON.
</translation>
    </message>
    <message>
        <source>        .tsf and .tdf files may be compressed (.gz, .zst, .xz); the
        tdf file may be - (the standard input) or a pipe such as
        &lt;(zstd -dc trace.tdf.zst).
</source>
        <translation>        les fichiers .tsf et .tdf peuvent être compressés (.gz, .zst, .xz) ;
        le fichier tdf peut être - (l&apos;entrée standard) ou un tube tel que
        &lt;(zstd -dc trace.tdf.zst).
</translation>
    </message>
    <message>
        <source>        -o - writes to the standard output, and every other text to
        the standard error; diagram.svg.gz, .zst or .xz is compressed.
</source>
        <translation>        -o - écrit sur la sortie standard, et tout autre texte sur
        l&apos;erreur standard ; diagramme.svg.gz, .zst ou .xz est compressé.
</translation>
    </message>
    <message>
        <source>        -o - writes to the standard output, and every other text to
        the standard error; file.tdf.gz, .zst or .xz is compressed.
</source>
        <translation>        -o - écrit sur la sortie standard, et tout autre texte sur
        l&apos;erreur standard ; fichier.tdf.gz, .zst ou .xz est compressé.
</translation>
    </message>
    <message>
        <source> -t: keep the clock: time stamps and heap sizes with -C,
      loop durations in the folded trace.
</source>
        <translation> -t : garder l&apos;horloge : dates et tailles du tas avec -C,
      durées des boucles dans la trace repliée.
</translation>
    </message>
    <message>
        <source> --time: the same as -t.
</source>
        <translation> --time : comme -t.
</translation>
    </message>
</context>
<context>
    <name>Verbose Mode</name>
    <message>
        <source>reading &quot;%1&quot; ...
</source>
        <comment>%1 is a file name</comment>
        <translation>lecture de « %1 »...
</translation>
    </message>
    <message>
        <source>searching for loops ...
</source>
        <translation>recherche des boucles...
</translation>
    </message>
    <message>
        <source>found %1 loop(s)
</source>
        <comment>%1 is the loop count</comment>
        <translation>%1 boucle(s) trouvée(s)
</translation>
    </message>
    <message>
        <source>max. iterations : %1 times
min. iterations : %2 times
max. loop length: %3 objects
min. loop length: %4 objects
</source>
        <comment>%1,%2,%3,%4 are numbers</comment>
        <translation>itérations max. : %1 fois
itérations min. : %2 fois
longueur max.   : %3 objets
longueur min.   : %4 objets
</translation>
    </message>
    <message>
        <source>writing &quot;%1&quot; ...
</source>
        <comment>%1 is a file name</comment>
        <translation>écriture de « %1 »...
</translation>
    </message>
    <message>
        <source>drawing events %1 to %2 of %3 ...
</source>
        <comment>%1 and %2 are event numbers, %3 the number of events of the trace</comment>
        <translation>dessin des événements %1 à %2 sur %3...
</translation>
    </message>
</context>
<context>
    <name>Warning</name>
    <message>
        <source>due to previous error, restart analyzing at this line (%1 lines skipped)</source>
        <comment>%1 is the number of line skipped</comment>
        <translation>suite à l&apos;erreur précédente, reprise de l&apos;analyse à cette ligne (%1 lignes ignorées)</translation>
    </message>
    <message>
        <source>tracomp:%1:warning: file contains no TSF block.
</source>
        <comment>%1 is a file name</comment>
        <translation>tracomp:%1:avertissement : le fichier ne contient aucun bloc TSF.
</translation>
    </message>
    <message>
        <source>pending note while reading new one (ignore previous).</source>
        <translation>note en attente lors de la lecture d&apos;une nouvelle (la précédente est ignorée).</translation>
    </message>
    <message>
        <source>pending glyph while reading note (ignore glyph).</source>
        <translation>glyphe en attente lors de la lecture d&apos;une note (le glyphe est ignoré).</translation>
    </message>
    <message>
        <source>pending glyph while reading new one (ignore previous).</source>
        <translation>glyphe en attente lors de la lecture d&apos;un nouveau (le précédent est ignoré).</translation>
    </message>
    <message>
        <source>pending note while reading glyph (ignore note).</source>
        <translation>note en attente lors de la lecture d&apos;un glyphe (la note est ignorée).</translation>
    </message>
</context>
<context>
    <name>tracomp</name>
    <message>
        <source>
%1 %2 %3
%4 %5
</source>
        <translation>
%1 %2 %3
%4 %5
</translation>
    </message>
</context>
</TS>
