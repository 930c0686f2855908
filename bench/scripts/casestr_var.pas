var names: array[48];
    i, s, n: Integer;
begin
  names[0] := 'WALL'; names[1] := 'ROOF'; names[2] := 'FLOOR'; names[3] := 'WINDOW';
  names[4] := 'DOOR'; names[5] := 'BOILER'; names[6] := 'PUMP'; names[7] := 'FAN';
  names[8] := 'LAMP'; names[9] := 'LED'; names[10] := 'HEATPUMP'; names[11] := 'SOLAR';
  names[12] := 'TANK'; names[13] := 'PIPE'; names[14] := 'VALVE'; names[15] := 'RADIATOR';
  names[16] := 'CHILLER'; names[17] := 'DUCT'; names[18] := 'GLAZING'; names[19] := 'SHADE';
  names[20] := 'METER'; names[21] := 'SENSOR'; names[22] := 'CONTROL'; names[23] := 'MOTOR';
  names[24] := 'DRIVE'; names[25] := 'TOWER'; names[26] := 'COIL'; names[27] := 'FILTER';
  names[28] := 'HOOD'; names[29] := 'OVEN'; names[30] := 'ATTIC'; names[31] := 'BASEMENT';
  names[32] := 'GARAGE'; names[33] := 'SHED'; names[34] := 'PORCH'; names[35] := 'CELLAR';
  names[36] := 'LOFT'; names[37] := 'STAIRS'; names[38] := 'CHIMNEY'; names[39] := 'HALL';
  names[40] := 'DECK'; names[41] := 'YARD'; names[42] := 'GATE'; names[43] := 'FENCE';
  names[44] := 'POOL'; names[45] := 'SAUNA'; names[46] := 'ROOFLIGHT'; names[47] := 'WALLS';
  s := 0;
  n := 0;
  for i := 1 to 100000 do
  begin
    case names[i * 11 mod 48] of
      'WALL': s := s + 1;
      'ROOF', 'FLOOR': s := s + 2;
      'WINDOW': n := n + 1;
      'DOOR', 'GLAZING', 'SHADE': s := s - 1;
      'BOILER': s := s + 6;
      'PUMP', 'FAN', 'MOTOR', 'DRIVE': n := n + 3;
      'LAMP', 'LED': s := s + 5;
      'HEATPUMP': n := n + 7;
      'SOLAR': s := s xor 3;
      'TANK', 'PIPE', 'VALVE': n := n - 2;
      'RADIATOR': s := s + 9;
      'CHILLER', 'TOWER', 'COIL': n := n + 4;
      'DUCT', 'FILTER': s := s - 3;
      'METER': n := n + 11;
      'SENSOR', 'CONTROL': s := s + 13;
      'HOOD': n := n + 6;
      'OVEN': s := s + 8;
    else
      n := n - 1;
    end;
  end;
  WriteLn(IntToStr(s) + ' ' + IntToStr(n));
end.
