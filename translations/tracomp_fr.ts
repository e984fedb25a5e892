<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Error</name>
    <message>
        <source>Error:can&apos;t open option file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: option file &quot;%1&quot; names itself, directly or through other option files
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: missing argument for last option
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>:Error option too long.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tracomp:Error: can&apos;t read file &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tracomp:Error: file &quot;%1&quot; has error(s).
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown file type &quot;%1&quot;
</source>
        <comment>%1 is the file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: TCF file name already defined
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: TDF file name already defined
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown file type &quot;%1&quot;
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: TCF file must be defined.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: TSF file(s) must be defined.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: TDF file must be defined.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Internal Error</name>
    <message>
        <source>Internal Error: unhandled &apos;opt_is&apos; case (%1)
</source>
        <comment>%1 is a number</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Load TCF</name>
    <message>
        <source>unknown identifier into %1 list</source>
        <comment>%1 is a list name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unhandled resource type (%1) into %2 list</source>
        <comment>%1 is a number, %2 a string</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Naming</name>
    <message>
        <source>obj%1:?</source>
        <comment>%1 is an occurence number, result is for modeless instance and it&apos;s displayed in trace viewer</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>obj%1:%2</source>
        <comment>%1 is an occurence number, %2 a class name; result is displayed in trace viewer</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop%1:%2</source>
        <comment>%1 is a loop id (ie 3.2.8), %2 the number of iteration; this string is displayed a the loop name</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>Usage: tracomp [&lt;file&gt;] [-o file.tdf] [-h] [-C] [-l #] [-v] [-fopt &lt;file&gt;]
</source>
        <comment>command line description</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> &lt;file&gt;: tcf, tsf or tdf file depending on file extension.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -o file.tdf: set the generated file name (default:no output)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -l #:set maximum loop pattern length (default:100 objects)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -C: compact tdf only (no loop detection).
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -v: verbose mode.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -vb: verbose including progress bar printing (useful for big file,
      but might be ugly in case of read errors).
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -fopt &lt;file&gt;: get options from given text file.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -h: print help usage.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -version: print version number.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caution: loop detection loose tdf time information.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Verbose Mode</name>
    <message>
        <source>reading &quot;%1&quot; ...
</source>
        <comment>%1 is a file name</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tracomp</name>
    <message>
        <source>
%1 %2 %3
%4 %5
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
