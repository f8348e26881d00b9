-- WZ440 (chip id 11): OOK receiver with four fixed channels and a duty-cycled receive mode.
-- Option lists of this chip use oids 0x0B00-0x0BFF, its input formats 0xF0B0-0xF0BF.
-- The register rules name the items by Eid only: the item names, option texts and units here are
-- this data's own. The fixed-channel list (315, 433.92, 868.35, 915 MHz) is inferred from the
-- channel crystals and the fixed synthesizer words of the page.

INSERT INTO "chipsTable" ("cid", "kind", "name", "function", "band", "modulation", "dataRate", "package", "flags", "docGroup", "c10", "remark", "flag") VALUES
  (11, 3, 'WZ440', 'Receiver', '300-960MHz', 'OOK', '0.5-40kbps', 'SOP16', 7, '', 0, '', 1);

-- The diagram side box holds the radio items; the chip button of the diagram opens the receiver tab.
INSERT INTO "groupTable" ("cid", "gid", "type", "title", "tabText", "c5", "flag", "page") VALUES
  (11, 0x01, 2, '', '', '', 1, 0),
  (11, 0x20, 3, '', 'Receiver', '', 1, 0),
  (11, 0x22, 3, '', 'Duty Cycle', '', 1, 0);

INSERT INTO "optionTable" ("oid", "value", "text", "pattern") VALUES
  (0x0B01, 0, 'High', ''),
  (0x0B01, 1, 'Low', ''),
  (0x0B02, 0, 'Fixed', ''),
  (0x0B02, 1, 'Custom', ''),
  (0x0B03, 0, '315', ''),
  (0x0B03, 1, '433.92', ''),
  (0x0B03, 2, '868.35', ''),
  (0x0B03, 3, '915', ''),
  (0x0B04, 0, 'Low', ''),
  (0x0B04, 1, 'Medium', ''),
  (0x0B04, 2, 'High', ''),
  (0x0B04, 3, 'Max', ''),
  (0x0B05, 0, 'On', ''),
  (0x0B05, 1, 'Off', ''),
  (0x0B06, 0, 'Wide', ''),
  (0x0B06, 1, 'Normal', ''),
  (0x0B06, 2, 'Narrow', ''),
  (0x0B06, 3, 'Extra Narrow', ''),
  (0x0B07, 0, 'Normal', ''),
  (0x0B07, 1, 'RSSI Extend', ''),
  (0x0B07, 2, 'Preamble Extend', ''),
  (0x0B07, 3, 'Sync Extend', ''),
  (0x0B08, 0, '8', ''),
  (0x0B08, 1, '16', ''),
  (0x0B08, 2, '24', ''),
  (0x0B08, 3, '28', ''),
  (0x0B09, 0, 'Off', ''),
  (0x0B09, 1, 'On', ''),
  (0xF0B0, 10, '', '^\d{0,4}(\.\d{0,6})?$'),
  (0xF0B1, 10, '', '^\d{0,5}(\.\d{0,5})?$'),
  (0xF0B2, 10, '', '^-?\d{0,3}$'),
  (0xF0B3, 10, '', '^\d{0,3}$');

INSERT INTO "itemsTable" ("cid", "gid", "eid", "oid", "row", "column", "enable", "name", "min", "max", "value", "unit", "remark", "flag") VALUES
  (11, 0x01, 0x0100, 0xF0B0, 0, 0, 1, 'RF Frequency', '300', '960', '433.92', 'MHz', 'an option list of fixed channels while Channel Mode is Fixed', 1),
  (11, 0x01, 0x0101, 0xF0B0, 1, 0, 1, 'Crystal Frequency', '20', '30', '26', 'MHz', 'set by the fixed channel', 1),
  (11, 0x01, 0x0103, 0xF0B0, 2, 0, 1, 'Data Rate', '0.5', '40', '9.6', 'kbps', '', 1),
  (11, 0x01, 0x0105, 0x0B01, 3, 0, 1, 'Rx Gain', '', '', 'High', '', '', 1),
  (11, 0x01, 0x0106, 0x0B02, 4, 0, 1, 'Channel Mode', '', '', 'Custom', '', 'index 0 = fixed channels', 1),
  (11, 0x20, 0x2001, 0x0B04, 0, 0, 1, 'Demod Threshold', '', '', 'Medium', '', '', 1),
  (11, 0x20, 0x2002, 0x0B05, 0, 1, 1, 'Auto Gain', '', '', 'On', '', '', 1),
  (11, 0x20, 0x2003, 0xF0B3, 1, 0, 1, 'Slicer Window', '1', '255', '64', '', '', 1),
  (11, 0x20, 0x2007, 0x0B06, 1, 1, 1, 'Filter Bandwidth', '', '', 'Normal', '', '', 1),
  (11, 0x22, 0x2201, 0x0B07, 0, 0, 1, 'WOR Mode', '', '', 'Normal', '', '', 1),
  (11, 0x22, 0x2202, 0xF0B2, 0, 1, 1, 'RSSI Threshold', '-127', '0', '-100', 'dBm', '', 1),
  (11, 0x22, 0x2203, 0x0B08, 1, 0, 1, 'Preamble Detect', '', '', '16', 'bits', '', 1),
  (11, 0x22, 0x2206, 0x0B09, 1, 1, 1, 'RC Calibration', '', '', 'On', '', '', 1),
  (11, 0x22, 0x2207, 0xF0B1, 2, 0, 1, 'Sleep Time', '0.1', '60000', '1000', 'ms', 'timers share one step', 1),
  (11, 0x22, 0x2208, 0xF0B1, 2, 1, 1, 'Rx Time', '0.1', '60000', '10', 'ms', 'timers share one step', 1),
  (11, 0x22, 0x220A, 0xF0B1, 3, 0, 1, 'Wait Time', '0.1', '60000', '20', 'ms', 'timers share one step', 1);

-- Fixed channels make the RF item a list of the four channels (the page sets their crystals);
-- Custom gives it back its number field and the 26 MHz crystal.
INSERT INTO "itemsLinkTable" ("cid", "c1", "activeEid", "index", "eid", "oid", "enable", "name", "min", "max", "value", "unit", "remark") VALUES
  (11, 0, 0x0106, 0, 0x0100, 0x0B03, 2, '', '', '', '433.92', '', 'fixed channels'),
  (11, 0, 0x0106, 1, 0x0100, 0xF0B0, 2, '', '300', '960', '433.92', '', 'free RF'),
  (11, 0, 0x0106, 1, 0x0101, 0x0000, 2, '', '', '', '26', '', '');

-- Preset index: group 1 is the default register image merged before every conversion.
INSERT INTO "paramTable" ("cid", "groups", "key", "addr", "value", "remark") VALUES
  (11, 0, 0, 1, 0, 'Default');

-- Default image: the page's own words for 433.92 MHz on 26 MHz at 9.6 kbps and the default items;
-- register 1 bit 5 set selects the synthesizer (fixed channels clear it).
INSERT INTO "paramTable" ("cid", "groups", "key", "addr", "value", "remark") VALUES
  (11, 1, 0, 1, 32, ''),
  (11, 1, 0, 3, 0, ''),
  (11, 1, 0, 4, 42, ''),
  (11, 1, 0, 5, 207, ''),
  (11, 1, 0, 6, 132, ''),
  (11, 1, 0, 9, 8, ''),
  (11, 1, 0, 10, 255, ''),
  (11, 1, 0, 11, 124, ''),
  (11, 1, 0, 12, 63, ''),
  (11, 1, 0, 13, 1, ''),
  (11, 1, 0, 14, 48, ''),
  (11, 1, 0, 19, 128, ''),
  (11, 1, 0, 23, 7, ''),
  (11, 1, 0, 28, 42, ''),
  (11, 1, 0, 29, 32, ''),
  (11, 1, 0, 35, 63, ''),
  (11, 1, 0, 37, 10, ''),
  (11, 1, 0, 39, 1, ''),
  (11, 1, 0, 41, 9, ''),
  (11, 1, 0, 85, 200, ''),
  (11, 1, 0, 86, 0, ''),
  (11, 1, 0, 89, 127, ''),
  (11, 1, 0, 90, 2, '');

-- The registers of the register dialog: every register of the image, with its default value.
INSERT INTO "registerTable" ("cid", "rid", "addr", "value", "remark") VALUES
  (11, 0, 1, 32, 'Mode Control'),
  (11, 1, 3, 0, 'RF Control'),
  (11, 2, 4, 42, 'Synth Fraction Low'),
  (11, 3, 5, 207, 'Synth Fraction Mid'),
  (11, 4, 6, 132, 'Synth Integer'),
  (11, 5, 9, 8, 'Demod Control'),
  (11, 6, 10, 255, 'Sleep Timer Low'),
  (11, 7, 11, 124, 'Sleep Timer High'),
  (11, 8, 12, 63, 'Rx Timer Low'),
  (11, 9, 13, 1, 'Rx Timer High'),
  (11, 10, 14, 48, 'Rate And Timer Step'),
  (11, 11, 19, 128, 'Detect Control'),
  (11, 12, 23, 7, 'Frame Control'),
  (11, 13, 28, 42, 'Data Rate'),
  (11, 14, 29, 32, 'Gain Control'),
  (11, 15, 35, 63, 'LNA Gain'),
  (11, 16, 37, 10, 'Slicer Window'),
  (11, 17, 39, 1, 'RC Calibration'),
  (11, 18, 41, 9, 'IF Control'),
  (11, 19, 85, 200, 'RSSI Threshold'),
  (11, 20, 86, 0, 'WOR Control'),
  (11, 21, 89, 127, 'Wait Timer Low'),
  (11, 22, 90, 2, 'Wait Timer High');
