local function work(n, rounds)
  local total, seed, w = 0, 7, n + 1
  local t = {}
  for round = 1, rounds do
    local ta, tb = {}, {}
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      ta[i] = string.char(97 + (seed // 256) % 4)
      seed = (seed * 1103 + 12345) % 65536
      tb[i] = string.char(97 + (seed // 256) % 4)
    end
    local a, b = table.concat(ta), table.concat(tb)
    for j = 0, n do t[j] = 0 end
    for i = 1, n do
      t[i * w] = 0
      local ai = string.sub(a, i, i)
      for j = 1, n do
        if ai == string.sub(b, j, j) then
          t[i * w + j] = t[(i - 1) * w + j - 1] + 1
        elseif t[(i - 1) * w + j] >= t[i * w + j - 1] then
          t[i * w + j] = t[(i - 1) * w + j]
        else
          t[i * w + j] = t[i * w + j - 1]
        end
      end
    end
    total = total + t[n * w + n]
  end
  return total
end
print(work(200, 2))
