#!/bin/sh
# Writes the small seed corpus of the definitions reader fuzz target.
cd "$(dirname "$0")/corpus" || exit 1
cat > full.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CTDefinitions>
 <ChannelList>
  <Channel><Name><![CDATA[Line 1]]></Name><Id>1</Id><ProtokolType>2</ProtokolType><Station> </Station><Enabled>1</Enabled></Channel>
  <Channel><Name>None</Name><Id>-1</Id></Channel>
 </ChannelList>
 <TagList>
  <Tag><Name><![CDATA[Pump1]]></Name><Id>100</Id><Kanal_Id>1</Kanal_Id><TagType>255</TagType><LoggingFreq>0.5</LoggingFreq>
   <LogFilterOptions>{"filtertype": 2, "refval1": 1.5, "refval2": null}</LogFilterOptions></Tag>
 </TagList>
 <AlarmList>
  <Alarm><Id>1</Id><alarm_name>High</alarm_name><alarm_class>Pumps</alarm_class><limitVal>0.1</limitVal><subscribers>{5,7}</subscribers></Alarm>
 </AlarmList>
</CTDefinitions>
XML
printf '<!DOCTYPE ChannelAndTagDefinitions>\n<CTDefinitions><TagList><Tag><Name>a&amp;b</Name><Macro><![CDATA[x]]]]><![CDATA[>y]]></Macro><Id> 7 </Id></Tag><Tag/></TagList></CTDefinitions>\n' > model-form.xml
printf '<?xml version="1.0" encoding="UTF-16"?><R><AlarmList><Alarm><subscribers>{1,,x, 4}</subscribers></Alarm></AlarmList></R>' > utf16-declared.xml
printf '<!DOCTYPE r [<!ENTITY e "ee">]><r><TagList><Tag><Name>&e;&e;</Name></Tag></TagList></r>' > entity.xml
printf '<CTDefinitions><TagList><Tag><Name>cut' > cut.xml
