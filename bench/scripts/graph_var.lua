local head, link, dest, queue, dist = {}, {}, {}, {}, {}
local n = 8000
local m = 0
for i = 0, n - 1 do head[i] = -1 end
for i = 0, n - 1 do
  local u = i
  local v = (i * 37 + 11) % n
  dest[m] = v; link[m] = head[u]; head[u] = m; m = m + 1
  dest[m] = u; link[m] = head[v]; head[v] = m; m = m + 1
  v = (i + 1) % n
  dest[m] = v; link[m] = head[u]; head[u] = m; m = m + 1
end
local total = 0
local qt
for round = 1, 10 do
  for i = 0, n - 1 do dist[i] = -1 end
  local u = (round * 97) % n
  dist[u] = 0
  queue[0] = u
  local qh = 0
  qt = 1
  local far = 0
  while qh < qt do
    u = queue[qh]
    qh = qh + 1
    local e = head[u]
    while e >= 0 do
      local v = dest[e]
      if dist[v] < 0 then
        dist[v] = dist[u] + 1
        if dist[v] > far then far = dist[v] end
        queue[qt] = v
        qt = qt + 1
      end
      e = link[e]
    end
  end
  total = total + far * 1000 + dist[(round * 13) % n]
end
print(total .. ' ' .. qt)
