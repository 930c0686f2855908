local function work(n, rounds)
  local g, h = {}, {}
  local seed = 3
  for i = 0, n + 1 do
    g[i], h[i] = {}, {}
    for j = 0, n + 1 do
      seed = (seed * 1103 + 12345) % 65536
      if i > 0 and i <= n and j > 0 and j <= n and (seed // 256) % 3 == 0 then
        g[i][j] = 1
      else
        g[i][j] = 0
      end
      h[i][j] = 0
    end
  end
  for round = 1, rounds do
    for i = 1, n do
      for j = 1, n do
        local c = g[i - 1][j - 1] + g[i - 1][j] + g[i - 1][j + 1] + g[i][j - 1] + g[i][j + 1]
                  + g[i + 1][j - 1] + g[i + 1][j] + g[i + 1][j + 1]
        if c == 3 or (c == 2 and g[i][j] == 1) then
          h[i][j] = 1
        else
          h[i][j] = 0
        end
      end
    end
    for i = 1, n do
      for j = 1, n do g[i][j] = h[i][j] end
    end
  end
  local alive = 0
  for i = 1, n do
    for j = 1, n do alive = alive + g[i][j] end
  end
  return alive
end
print(work(60, 8))
