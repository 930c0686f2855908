local row = {}
local total = 0
for round = 1, 10 do
  for k = 1, 6 do
    local ta, tb = {}, {}
    for i = 1, 60 do
      ta[i] = string.char(97 + (i * 7 + k) % 5)
      tb[i] = string.char(97 + (i * 11 + round) % 6)
    end
    local a, b = table.concat(ta), table.concat(tb)
    local la, lb = #a, #b
    for j = 0, lb do row[j] = j end
    for i = 1, la do
      local diag = row[0]
      row[0] = i
      local ai = string.sub(a, i, i)
      for j = 1, lb do
        local up = row[j]
        local best
        if ai == string.sub(b, j, j) then
          best = diag
        else
          best = diag + 1
          if up + 1 < best then best = up + 1 end
          if row[j - 1] + 1 < best then best = row[j - 1] + 1 end
        end
        row[j] = best
        diag = up
      end
    end
    total = total + row[lb]
  end
end
print(total)
