local function lcs(a, b)
  local la, lb = #a, #b
  local prev, cur = {}, {}
  for j = 0, lb do prev[j] = 0 end
  for i = 1, la do
    cur[0] = 0
    local ai = string.sub(a, i, i)
    for j = 1, lb do
      if ai ~= string.sub(b, j, j) then
        if prev[j] > cur[j - 1] then cur[j] = prev[j] else cur[j] = cur[j - 1] end
      else
        cur[j] = prev[j - 1] + 1
      end
    end
    prev, cur = cur, prev
  end
  return prev[lb]
end
local function work(n, rounds)
  local total, seed = 0, 9
  for round = 1, rounds do
    local ta, tb = {}, {}
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      ta[i] = string.char(65 + (seed // 256) % 5)
      seed = (seed * 1103 + 12345) % 65536
      tb[i] = string.char(65 + (seed // 256) % 5)
    end
    local a, b = table.concat(ta), table.concat(tb)
    total = total + lcs(b, a)
  end
  return total
end
print(work(150, 2))
